// The test desk itself: what it starts, what it cleans up, and its helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <fstream>

#include "zoriva/wayland/MutterDisplayConfig.hpp"
#include "zoriva/wayland/testing/WaylandDesk.hpp"

namespace zoriva::wayland {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::MonitorPlacement;
using testing::WaylandDesk;

// Returns an empty string once the process is gone. The kernel cuts comm to 15 characters, which
// is why the expected names below are cut short, as in "xdg-desktop-por".
std::string commandOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// A zombie still answers kill, so this holds only once a process has been reaped as well as ended.
bool isGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// One lit monitor as a plain value, so the matchers can compare whole layouts at once.
struct Lit {
    std::string connector;
    std::int32_t x, y, width, height;
    bool primary;

    bool operator==(const Lit&) const = default;
};

// Lets gmock print a mismatch in the form "Meta-1 1280x1024+0+0 primary".
void PrintTo(const Lit& lit, std::ostream* out) {
    *out << lit.connector << " " << lit.width << "x" << lit.height << "+" << lit.x << "+" << lit.y
         << (lit.primary ? " primary" : "");
}

// The logical monitors mutter reports, each with its current mode's size.
std::vector<Lit> litMonitors(const WaylandDesk& desk) {
    // An EXPECT rather than an ASSERT, because this helper returns a value. On a refusal, value_or
    // yields no logical monitors and the list stays empty.
    const CurrentStateReading reading = MutterDisplayConfig(desk.bus()).currentState();
    EXPECT_TRUE(reading.state) << reading.refusal;
    std::vector<Lit> lit;
    // Joins each logical monitor's member details with the monitor list to get the size of the
    // current mode. The order follows mutter's logical monitors.
    for (const LogicalMonitor& logical : reading.state.value_or(DisplayConfigState{}).logicalMonitors) {
        for (const MonitorDetails& details : logical.monitors) {
            for (const Monitor& monitor : reading.state->monitors) {
                if (monitor.details != details) continue;
                for (const MonitorMode& mode : monitor.modes) {
                    if (mode.isCurrent) lit.push_back({details.connector, logical.x, logical.y, mode.width, mode.height, logical.primary});
                }
            }
        }
    }
    return lit;
}

TEST(WaylandDeskTest, StartsTheMonitorsAskedForSideBySideWithTheFirstPrimary) {
    // The monitors are placed left to right: Meta-1 starts at x = 1920, the first width, and
    // Meta-2 at 1920 + 1280 = 3200.
    WaylandDesk desk({.monitors = {{.width = 1920, .height = 1080}, {.width = 1280, .height = 1024}, {.width = 800, .height = 600}}});
    EXPECT_THAT(litMonitors(desk), ElementsAre(Lit{"Meta-0", 0, 0, 1920, 1080, true}, Lit{"Meta-1", 1920, 0, 1280, 1024, false},
                                               Lit{"Meta-2", 3200, 0, 800, 600, false}));
    // The runtime directory must have mode 0700, readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(desk.runtimeDirectory()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists(desk.runtimeDirectory() / desk.waylandDisplay()));
}

// The bus starts the portal, and the portal the document portal (with its
// FUSE mount in the runtime directory) and the permission store: all end
// with the desk, and nothing of it stays on disk.
TEST(WaylandDeskTest, EndsEveryProcessItAndItsBusStartedAndRemovesItsFiles) {
    // Declared outside the block so they can be checked after the desk's destructor has run.
    std::vector<pid_t> processes;
    std::filesystem::path directory;
    {
        WaylandDesk desk;
        processes = desk.processIDs();
        directory = desk.directory();
        std::vector<std::string> commands;
        for (const pid_t pid : processes) commands.push_back(commandOf(pid));
        for (const char* expected : {"dbus-daemon", "mutter", "pipewire", "wireplumber", "xdg-desktop-por",
                                     "xdg-document-po", "xdg-permission-"}) {
            EXPECT_THAT(commands, Contains(expected));
        }
    }
    // commandOf shows what a survivor was, or nothing once it is gone.
    for (const pid_t pid : processes) EXPECT_TRUE(isGone(pid)) << pid << " " << commandOf(pid);
    EXPECT_FALSE(std::filesystem::exists(directory));
}

TEST(WaylandDeskTest, ArrangeMovesTurnsOffAndRelightsMonitors) {
    WaylandDesk desk({.monitors = {{.width = 1920, .height = 1080}, {.width = 1280, .height = 1024}}});
    // Meta-0 is placed at x = 1280, the width of Meta-1, with its top 100 pixels lower.
    desk.arrange({{.connector = "Meta-1", .primary = true}, {.connector = "Meta-0", .x = 1280, .y = 100}});
    EXPECT_THAT(litMonitors(desk), ElementsAre(Lit{"Meta-1", 0, 0, 1280, 1024, true}, Lit{"Meta-0", 1280, 100, 1920, 1080, false}));
    // Meta-1 is left out, so only Meta-0 stays lit.
    desk.arrange({{.connector = "Meta-0", .primary = true}});
    EXPECT_THAT(litMonitors(desk), ElementsAre(Lit{"Meta-0", 0, 0, 1920, 1080, true}));
    // Meta-1 comes back at its preferred 1280x1024 mode through the fallback in modeFor.
    desk.arrange({{.connector = "Meta-0", .primary = true}, {.connector = "Meta-1", .x = 1920}});
    EXPECT_THAT(litMonitors(desk), ElementsAre(Lit{"Meta-0", 0, 0, 1920, 1080, true}, Lit{"Meta-1", 1920, 0, 1280, 1024, false}));
    // modeFor throws before any call to mutter is sent.
    EXPECT_THROW(desk.arrange({{.connector = "Meta-7"}}), std::runtime_error);
}

}  // namespace
}  // namespace zoriva::wayland
