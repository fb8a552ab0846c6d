/*
 * Reads desk state for the RandR host tests through the desk's own connection. The root window's
 * geometry gives the screen size, and each filled desk slot gives a DeskDisplay. ourScreens keeps
 * only the client's screens whose names pass isOurMonitorName. awaitRootChange opens a second
 * connection that selects structure events on the root, then hands it to awaitEvents.
 */
#include "RandrDesk.hpp"

#include <cstdlib>
#include <memory>

#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/AwaitEvents.hpp"

namespace zoriva::host::testing {

ScreenSize screenSize(const x11::testing::HeadlessDesk& desk) {
    xcb_connection_t* c = desk.connection();
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, desk.root()), xcb_get_geometry_reply);
    // A failed GetGeometry gives a default-constructed ScreenSize instead of throwing.
    return geometry ? ScreenSize{geometry->width, geometry->height} : ScreenSize{};
}

std::vector<DeskDisplay> deskDisplays(const x11::testing::HeadlessDesk& desk) {
    std::vector<DeskDisplay> displays;
    // Slots with no monitor are skipped, and the rest come out in slot order.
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

bool awaitRootChange(const x11::testing::HeadlessDesk& desk, const std::function<bool()>& done,
                     std::chrono::milliseconds patience) {
    // A connection of its own, so the desk's own events stay where they are.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> watcher(
        xcb_connect(desk.display().c_str(), nullptr), &xcb_disconnect);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher.get(), desk.root(), XCB_CW_EVENT_MASK, &mask);
    // The GetInputFocus round trip returns only after the server has handled the event-mask
    // change, so a root change made after this call is not missed.
    free(xcb_get_input_focus_reply(watcher.get(), xcb_get_input_focus(watcher.get()), nullptr));
    return x11::testing::awaitEvents(watcher.get(), done, patience);
}

}  // namespace zoriva::host::testing
