// The display host on RandR against a real X server: the monitor a meeting
// client sees, where it sits, what becomes of it and of the screen's size on
// every way the host ends, and the clean-up of monitors a killed host left.
#include <gtest/gtest.h>

#include <xcb/randr.h>

#include "RandrDesk.hpp"
#include "RunningHost.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/host/RandrSetMonitor.hpp"
#include "zoriva/x11/X11Connection.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"

namespace zoriva::host {
namespace {

using namespace std::chrono_literals;
using testing::canvasConfiguration;
using testing::awaitRootChange;
using testing::ourScreens;
using testing::RunningHost;
using testing::screenSize;
using x11::testing::DeskOptions;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;
using x11::testing::Pattern;
using x11::testing::SharedScreen;

constexpr std::uint32_t canvasWidth = 1280;
constexpr std::uint32_t canvasHeight = 720;
// The vendor and product from canvasConfiguration, then the serial it derives from 1280 x 720:
// 0x500 shifted left 16 bits, ORed with 0x2D0.
const std::string ourName = "ZORIVA-5A52-5631-050002D0";

// Two monitors side by side, the left one primary; the screen is 3200 x 1080.
DeskOptions twoMonitors() {
    return {.monitors = {{.width = 1920, .height = 1080, .primary = true}, {.x = 1920, .width = 1280, .height = 1024}}};
}

// Below-right of the second monitor, its corner touching that monitor's
// bottom-right corner only; every monitor pinned where it is.
DisplayParking::Plan parkingPlan(const HeadlessDesk& desk) {
    // 3200,1024 is the second monitor's bottom-right corner: x 1920 + 1280, y 0 + 1024.
    DisplayParking::Plan plan{.spot = {.origin = {3200, 1024}, .contacts = 1}};
    for (const DeskDisplay& display : testing::deskDisplays(desk)) {
        // Each desk display is pinned at the origin it has now.
        plan.pins.push_back({display.id, {display.frame.x, display.frame.y}});
    }
    return plan;
}

xcb_atom_t atomOf(const HeadlessDesk& desk, const std::string& name) {
    xcb_connection_t* c = desk.connection();
    const auto atom = x11::reply(c, "InternAtom", xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()),
                                 xcb_intern_atom_reply);
    // A failed InternAtom reply gives XCB_ATOM_NONE.
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void deleteMonitor(const HeadlessDesk& desk, const std::string& name) {
    xcb_connection_t* c = desk.connection();
    // A failing ASSERT here returns only from this helper, and the calling test carries on.
    ASSERT_FALSE(x11::check(c, "RRDeleteMonitor", xcb_randr_delete_monitor_checked(c, desk.root(), atomOf(desk, name))));
}

void addMonitor(const HeadlessDesk& desk, const std::string& name, std::int16_t x, std::int16_t y) {
    xcb_connection_t* c = desk.connection();
    // Zeroed first, so the monitor has no outputs and every field not set below is zero; it is 200
    // x 100 at x,y.
    xcb_randr_monitor_info_t info{};
    info.name = atomOf(desk, name);
    info.x = x;
    info.y = y;
    info.width = 200;
    info.height = 100;
    const auto refused = x11::check(c, "RRSetMonitor", sendSetMonitor(c, desk.root(), info));
    ASSERT_FALSE(refused) << refused->describe();
}

TEST(RandrHost, TheMonitorAppearsWithinASecondWhereThePlanParksIt) {
    HeadlessDesk desk(twoMonitors());
    const DisplayParking::Plan plan = parkingPlan(desk);
    RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight, plan));

    // The one-second patience is the time limit in the test's name.
    const auto ready = host.ready(1000ms);
    ASSERT_TRUE(ready) << host.lastLine();
    EXPECT_EQ(ready->pixelSize, (PixelSize{canvasWidth, canvasHeight}));
    EXPECT_EQ(ready->pointSize, (Size{canvasWidth, canvasHeight}));
    // The bottom-right corner of the 3200 x 1080 desk, before the plan moves the monitor up to
    // 3200,1024.
    EXPECT_EQ(ready->initialOrigin, (Point{3200, 1080}));
    EXPECT_EQ(ready->finalOrigin, plan.spot.origin);
    EXPECT_TRUE(ready->wasArranged);
    EXPECT_EQ(ready->arrangeError, 0);
    EXPECT_EQ(ready->displacedDisplays, 0);
    EXPECT_FALSE(ready->isMirrored);

    MeetingClient client(desk.display());
    const auto screen = client.screen(ourName);
    ASSERT_TRUE(screen);
    EXPECT_EQ(*screen, (SharedScreen{ourName, std::int32_t(plan.spot.origin.x), std::int32_t(plan.spot.origin.y),
                                     canvasWidth, canvasHeight, false, 0}));
    // The screen must have grown to at least 4480 x 1744: 3200 + 1280 wide and 1024 + 720 high.
    EXPECT_TRUE(holds(screenSize(desk), {screen->x, screen->y, screen->width, screen->height}));
    // The display ID is the atom of the monitor's name.
    EXPECT_EQ(ready->displayID, atomOf(desk, ourName));
}

// What a meeting client shares is what lies on the region: the root's
// pixels there, read with MIT-SHM, exactly.
TEST(RandrHost, AMeetingClientReadsTheRegionsPixels) {
    HeadlessDesk desk(twoMonitors());
    RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight, parkingPlan(desk)));
    ASSERT_TRUE(host.ready()) << host.lastLine();
    MeetingClient client(desk.display());
    const auto screen = client.screen(ourName);
    ASSERT_TRUE(screen);
    const Pattern pattern = Pattern::checkerboard(7, 0xC03010, 0x20A0F0);
    // The window covers the region exactly and is override-redirect, so no window manager moves or
    // decorates it.
    desk.openWindow({.x = screen->x, .y = screen->y, .width = std::uint16_t(screen->width),
                     .height = std::uint16_t(screen->height), .pattern = pattern, .overrideRedirect = true});

    const auto frame = client.capture(*screen);
    const auto expected = [&](std::int32_t x, std::int32_t y) { return pattern.at(x, y); };
    ASSERT_EQ(frame.width, std::int32_t(canvasWidth));
    ASSERT_EQ(frame.height, std::int32_t(canvasHeight));
    // Every pixel of the capture is compared with the pattern at the same coordinates.
    const std::int64_t mismatched = x11::testing::mismatchedPixels(frame, expected);
    // gtest evaluates the streamed message only on failure, so the comparison PNGs are written
    // only when pixels differ.
    EXPECT_EQ(mismatched, 0) << "see " << x11::testing::writeComparisonPngs("randr-host-region", frame, expected);
}

TEST(RandrHost, EndingTakesTheMonitorAndTheScreensGrowthAway) {
    const struct {
        const char* how;
        std::function<void(RunningHost&)> end;
    } cases[] = {
        {"QUIT", [](RunningHost& host) { host.send("QUIT\n"); }},
        {"end of input", [](RunningHost& host) { host.closeInput(); }},
    };
    // Each case gets a fresh desk, so nothing one ending leaves behind reaches the next case.
    for (const auto& c : cases) {
        HeadlessDesk desk(twoMonitors());
        const ScreenSize before = screenSize(desk);
        RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight, parkingPlan(desk)));
        ASSERT_TRUE(host.ready()) << c.how << host.lastLine();
        MeetingClient client(desk.display());
        ASSERT_EQ(ourScreens(client).size(), 1u) << c.how;
        // The region lies below-right of the 3200 x 1080 desk, so the host must have grown the
        // screen.
        EXPECT_NE(screenSize(desk), before) << c.how;

        c.end(host);
        EXPECT_EQ(host.exitStatus(), 0) << c.how;
        EXPECT_TRUE(ourScreens(client).empty()) << c.how;
        // After either ending, the screen is back to the size it had before the host started.
        EXPECT_EQ(screenSize(desk), before) << c.how;
    }
}

// Monitors outlive their clients: a killed host leaves its monitor, which
// the application's clean-up removes, and only ours; a running host's
// monitor looks the same and is left alone.
TEST(RandrHost, AKilledHostsMonitorIsRemovedByTheStaleCleanUpAndALiveOnesIsNot) {
    HeadlessDesk desk(twoMonitors());
    // A monitor whose name fails isOurMonitorName; the clean-up must leave it in place.
    addMonitor(desk, "PROJECTOR-LEFT", 0, 0);
    RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight, parkingPlan(desk)));
    ASSERT_TRUE(host.ready()) << host.lastLine();
    auto opened = x11::X11Connection::open(desk.display());
    ASSERT_TRUE(opened.connection) << opened.error;
    // While the host lives, the clean-up removes nothing, even though our monitor exists.
    EXPECT_TRUE(removeStaleMonitors(*opened.connection).empty());
    EXPECT_EQ(findOurMonitors(*opened.connection), std::vector<std::string>{ourName});

    // SIGKILL gives the host no chance to delete its monitor, so it is still listed below.
    host.kill();
    MeetingClient client(desk.display());
    ASSERT_EQ(ourScreens(client).size(), 1u);
    EXPECT_EQ(findOurMonitors(*opened.connection), std::vector<std::string>{ourName});
    // The client's round trips came after the host's end, which the server saw first.
    EXPECT_EQ(removeStaleMonitors(*opened.connection), std::vector<std::string>{ourName});
    EXPECT_TRUE(ourScreens(client).empty());
    EXPECT_TRUE(client.screen("PROJECTOR-LEFT"));
    // A second clean-up finds nothing left to remove.
    EXPECT_TRUE(removeStaleMonitors(*opened.connection).empty());
}

TEST(RandrHost, OurMonitorNamesAreExactlyOurVendorProductAndSerial) {
    EXPECT_EQ(monitorName(0x5A52, 0x5631, 0x07800438), "ZORIVA-5A52-5631-07800438");
    // The serial is printed with its top bit, as eight hex digits.
    EXPECT_EQ(monitorName(0x5A52, 0x5631, 0x87800438), "ZORIVA-5A52-5631-87800438");
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {"ZORIVA-5A52-5631-07800438", true},  {"ZORIVA-5A52-5631-0780043", false},
        {"ZORIVA-5A52-5631-078004381", false}, {"ZORIVA-5A52-5631-0780043g", false},
        {"ZORIVA-5A52-5631-0780043a", false}, {"ZORIVA-0001-5631-07800438", false},
        {"ZORIVA-5A52-0001-07800438", false}, {"DUMMY0", false},
        {"", false},
    };
    // Only exactly eight serial digits pass; a lowercase hex digit, a non-hex digit, or another
    // vendor or product fails.
    for (const auto& c : cases) EXPECT_EQ(isOurMonitorName(c.name), c.ours) << c.name;
}

// Setting the primary output makes the desk fit the framebuffer to its
// monitors, as xrandr does, which cuts the virtual region off.
TEST(RandrHost, TheScreenGrowsBackAfterAnUnrelatedShrink) {
    HeadlessDesk desk(twoMonitors());
    RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight, parkingPlan(desk)));
    ASSERT_TRUE(host.ready()) << host.lastLine();
    MeetingClient client(desk.display());
    const auto screen = client.screen(ourName);
    ASSERT_TRUE(screen);
    // The region as first shared; every later check compares against it.
    const PixelRect region{screen->x, screen->y, screen->width, screen->height};

    // A client looking after every change never finds the monitor missing:
    // one that did would stop sharing it.
    int lookedMissing = 0;
    // Each primary switch refits the framebuffer to the two monitors, 3200 x 1080; the host must
    // grow it back eight times.
    for (const int primary : {1, 0, 1, 0, 1, 0, 1, 0}) {
        desk.setPrimary(primary);
        EXPECT_TRUE(awaitRootChange(desk, [&] {
            const auto seen = client.screen(ourName);
            if (!seen) ++lookedMissing;
            // Comparing the optionals needs the same name, position and size as at the start.
            return seen == screen && holds(screenSize(desk), region);
        })) << screenSize(desk);
    }
    EXPECT_EQ(lookedMissing, 0);

    host.send("QUIT\n");
    EXPECT_EQ(host.exitStatus(), 0);
    // 3200 x 1080 is the two monitors' extent, so no growth outlives the host.
    EXPECT_EQ(screenSize(desk), (ScreenSize{3200, 1080}));
}

TEST(RandrHost, ArrangeMovesTheMonitorUnderTheSameName) {
    HeadlessDesk desk(twoMonitors());
    // Without a plan the host does not arrange, and the monitor stays at its initial origin.
    RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight));
    const auto ready = host.ready();
    ASSERT_TRUE(ready) << host.lastLine();
    EXPECT_EQ(ready->initialOrigin, (Point{3200, 1080}));
    EXPECT_FALSE(ready->wasArranged);
    MeetingClient client(desk.display());

    const struct {
        const char* command;
        const char* answer;
        Point origin;  // where the monitor is afterwards
    } cases[] = {
        {"ARRANGE 3200 1024 0\n", "ZRHOST ARRANGED cgerror=0 final=3200,1024 ms=", {3200, 1024}},
        {"ARRANGE 5000 2000 0\n", "ZRHOST ARRANGED cgerror=0 final=5000,2000 ms=", {5000, 2000}},
        // Nothing is shown left of or above the framebuffer's origin.
        {"ARRANGE -1280 -720 0\n", "ZRHOST ARRANGED cgerror=2 final=5000,2000 ms=", {5000, 2000}},
        {"ARRANGE 100 200 1 5 0\n", "ZRHOST ARRANGED cgerror=-1 final=0,0 ms=0", {5000, 2000}},
    };
    // The cases run in order on one host, so a refused move leaves the monitor where the case
    // before put it.
    for (const auto& c : cases) {
        ASSERT_TRUE(host.send(c.command));
        const auto answer = host.nextLine();
        ASSERT_TRUE(answer) << c.command;
        // Matched as a prefix because the time after ms= varies.
        EXPECT_TRUE(answer->starts_with(c.answer)) << *answer;
        const auto ours = ourScreens(client);
        ASSERT_EQ(ours.size(), 1u) << c.command;
        EXPECT_EQ(ours[0].name, ourName);
        EXPECT_EQ((Point{double(ours[0].x), double(ours[0].y)}), c.origin) << c.command;
        // For example, at 5000,2000 the screen must be at least 6280 x 2720.
        EXPECT_TRUE(holds(screenSize(desk), {ours[0].x, ours[0].y, ours[0].width, ours[0].height})) << c.command;
    }
    // Moving back in gives the screen the size the region now needs.
    ASSERT_TRUE(host.send("ARRANGE 3200 1080 0\n"));
    ASSERT_TRUE(host.nextLine());
    // 3200 + 1280 by 1080 + 720, so the larger screen needed at 5000,2000 is not kept.
    EXPECT_EQ(screenSize(desk), (ScreenSize{4480, 1800}));
}

TEST(RandrHost, AScreenSizeTheServerRefusesFailsTheStart) {
    HeadlessDesk desk({.monitors = {{.width = 1920, .height = 1080, .primary = true},
                                    {.x = 31000, .width = 1280, .height = 1024}}});
    const ScreenSize before = screenSize(desk);
    RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight));
    const auto line = host.nextLine();
    ASSERT_TRUE(line);
    // The region at the initial origin 32280,1080 needs 32280 + 1280 = 33560 by 1080 + 720 = 1800,
    // which the server rejects with BadValue.
    EXPECT_TRUE(line->starts_with("ZRHOST FAILED code=4 message=the_X_server_refused_to_make_the_screen_33560x1800:_"
                                  "RRSetScreenSize_failed:_BadValue"))
        << *line;
    // The exit status matches code=4 in the failure line.
    EXPECT_EQ(host.exitStatus(), 4);
    MeetingClient client(desk.display());
    EXPECT_TRUE(ourScreens(client).empty());
    // A failed start leaves no monitor behind and the screen size as it was.
    EXPECT_EQ(screenSize(desk), before);
}

TEST(RandrHost, AnotherClientDeletingTheMonitorEndsTheHostAsTheWindowSystemEndingIt) {
    HeadlessDesk desk(twoMonitors());
    const ScreenSize before = screenSize(desk);
    RunningHost host(desk.display(), canvasConfiguration(canvasWidth, canvasHeight, parkingPlan(desk)));
    ASSERT_TRUE(host.ready()) << host.lastLine();
    // Deleted through the desk's connection, a client other than the host.
    deleteMonitor(desk, ourName);
    EXPECT_EQ(host.exitStatus(), 3);
    // This ending also gives the screen back its size from before the host.
    EXPECT_EQ(screenSize(desk), before);
}

}  // namespace
}  // namespace zoriva::host
