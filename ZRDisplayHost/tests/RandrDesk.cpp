/*
 * Helpers for tests on a headless X desk. They read the root window size, list each occupied
 * monitor slot as a desk display, and keep only the shared screens whose names isOurMonitorName
 * accepts. eventually polls a condition until it holds or patience runs out.
 */
#include "RandrDesk.hpp"

#include <thread>

#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva::host::testing {

ScreenSize screenSize(const x11::testing::HeadlessDesk& desk) {
    xcb_connection_t* c = desk.connection();
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, desk.root()), xcb_get_geometry_reply);
    // A failed GetGeometry reply gives an empty size.
    return geometry ? ScreenSize{geometry->width, geometry->height} : ScreenSize{};
}

std::vector<DeskDisplay> deskDisplays(const x11::testing::HeadlessDesk& desk) {
    std::vector<DeskDisplay> displays;
    // Empty slots are skipped, so positions in the result need not match slot numbers.
    for (int slot = 0; slot < x11::testing::HeadlessDesk::slotCount; ++slot) {
        if (const auto monitor = desk.monitor(slot)) {
            displays.push_back({desk.output(slot),
                                {double(monitor->x), double(monitor->y), double(monitor->width), double(monitor->height)},
                                monitor->primary});
        }
    }
    return displays;
}

std::vector<x11::testing::SharedScreen> ourScreens(x11::testing::MeetingClient& client) {
    std::vector<x11::testing::SharedScreen> ours;
    for (auto& screen : client.screens()) {
        if (isOurMonitorName(screen.name)) ours.push_back(screen);
    }
    return ours;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        // The condition is checked again before each deadline test, so it gets one more try after
        // the last sleep.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace zoriva::host::testing
