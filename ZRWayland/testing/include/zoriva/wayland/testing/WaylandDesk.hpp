// A headless GNOME session for platform tests, started by the test itself (no
// display needed, none used), one per desk: a private session bus, mutter
// (headless, Wayland only, with virtual monitors), PipeWire, WirePlumber and
// the desktop portal with GNOME's backend, in a private runtime directory.
// Several desks run side by side, in one process or in parallel test runs.
//
//   WaylandDesk desk({.monitors = {{.width = 1920, .height = 1080}, {.width = 1280, .height = 1024}}});
//   wayland::MutterDisplayConfig config(desk.bus());
//   desk.arrange({{.connector = "Meta-1", .primary = true}, {.connector = "Meta-0", .x = 1280, .scale = 2}});
//   desk.arrange({{.connector = "Meta-0", .primary = true}});  // Meta-1 goes dark
//
// Monitors are named Meta-0, Meta-1, … in the order given and start side by
// side from the left, the first one primary, at scale 1. The constructor
// returns once the portal answers; it throws std::runtime_error with the tail
// of the desk's logs when a part does not start. Helpers complete their change
// in mutter before they return (signals to other clients are on their way) and
// throw std::runtime_error when mutter refuses.
//
// The destructor ends every process of the desk, those it started and those
// the bus started on demand (the document portal and its FUSE mount, the
// permission store, the accessibility bus), reaps them and removes the desk's
// directory; so does a failing test. All of them run in one process group,
// and the test process is a child subreaper, so orphans come back to it to be
// reaped. A crashing test process takes the processes it started with it; the
// bus's own children end when they lose the bus.
//
// The desk's processes keep their settings in memory and their files in the
// desk's directory. The test process's environment is left alone: code under
// test reaches the desk through `bus()`, or, in a child process, through
// `environment()`.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDBusConnection>

namespace zoriva::wayland::testing {

struct VirtualMonitor {
    std::uint16_t width = 1920;  // pixels
    std::uint16_t height = 1080;
    double refreshHz = 60;
};

struct WaylandDeskOptions {
    std::vector<VirtualMonitor> monitors{VirtualMonitor{}};  // one to four
};

// Where a monitor goes in `arrange`, in the layout's coordinates (pixels: the
// desk's layout mode is physical).
struct MonitorPlacement {
    std::string connector{};  // "Meta-0"
    std::int32_t x = 0;
    std::int32_t y = 0;
    double scale = 1;             // one of the mode's supported scales: 1 or 2 here
    std::uint32_t transform = 0;  // 0 normal, 1 turned by 90°, 2 by 180°, 3 by 270°
    bool primary = false;
};

class DeskSession;

class WaylandDesk {
public:
    static constexpr std::size_t maxMonitors = 4;

    explicit WaylandDesk(WaylandDeskOptions options = {});
    ~WaylandDesk();
    WaylandDesk(const WaylandDesk&) = delete;
    WaylandDesk& operator=(const WaylandDesk&) = delete;

    // The desk's session bus, as a private connection of the test process.
    QDBusConnection bus() const;
    const std::string& busAddress() const;
    const std::string& waylandDisplay() const;
    // The desk's files: the runtime directory (0700) and the home it gives its processes.
    std::filesystem::path directory() const;
    std::filesystem::path runtimeDirectory() const;
    // "NAME=value" for a process that should live in this session: the
    // runtime directory, bus, Wayland display, session type and desktop.
    std::vector<std::string> environment() const;
    // Every process of the desk now, its own and the bus's.
    std::vector<pid_t> processIDs() const;

    // Lays the monitors out as given, in one change; monitors left out go
    // dark (mutter's way of unplugging a monitor), and are lit again by
    // naming them. Each lit monitor keeps its current mode, or its preferred
    // one when it was dark.
    void arrange(const std::vector<MonitorPlacement>& placements);

    // Runs the Qt events of this thread until `done` holds; false when
    // `patience` ran out first. Needs a QCoreApplication.
    static bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds patience);

private:
    std::unique_ptr<DeskSession> m_session;
};

}  // namespace zoriva::wayland::testing
