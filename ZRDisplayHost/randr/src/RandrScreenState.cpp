/*
 * Turns X server replies about the root window into plain values: the screen size, the active
 * monitors, the lit CRTC rectangles and atom names. Every reader except atomName returns none when
 * any reply it needs is missing.
 */
#include "RandrScreenState.hpp"

#include "zoriva/x11/XReply.hpp"

namespace zoriva::host {

using x11::reply;

std::optional<ScreenSize> readScreenSize(xcb_connection_t* connection, xcb_window_t root) {
    // GetGeometry on the root window gives the screen's current size in pixels.
    const auto geometry = reply(connection, "GetGeometry", xcb_get_geometry(connection, root), xcb_get_geometry_reply);
    if (!geometry) return std::nullopt;
    return ScreenSize{geometry->width, geometry->height};
}

std::optional<std::vector<RandrMonitor>> readMonitors(xcb_connection_t* connection, xcb_window_t root) {
    // The argument 1 asks the server for active monitors only.
    const auto answer = reply(connection, "RRGetMonitors", xcb_randr_get_monitors(connection, root, 1),
                              xcb_randr_get_monitors_reply);
    if (!answer) return std::nullopt;
    std::vector<RandrMonitor> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(answer.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        // Each monitor keeps its name atom, its rectangle and its size in millimetres. Its output
        // list is dropped.
        monitors.push_back({info.name, {info.x, info.y, info.width, info.height}, info.width_in_millimeters,
                            info.height_in_millimeters});
    }
    return monitors;
}

std::optional<std::vector<PixelRect>> readLitCrtcs(xcb_connection_t* connection, xcb_window_t root) {
    const auto resources = reply(connection, "RRGetScreenResourcesCurrent",
                                 xcb_randr_get_screen_resources_current(connection, root),
                                 xcb_randr_get_screen_resources_current_reply);
    if (!resources) return std::nullopt;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    std::vector<xcb_randr_get_crtc_info_cookie_t> cookies;
    // Every GetCrtcInfo request is sent before any reply is awaited, so the round trips overlap.
    // Each carries the config timestamp of the resources just read.
    for (int i = 0; i < count; ++i) {
        cookies.push_back(xcb_randr_get_crtc_info(connection, crtcs[i], resources->config_timestamp));
    }
    std::vector<PixelRect> lit;
    bool complete = true;
    for (const auto& cookie : cookies) {
        const auto info = reply(connection, "RRGetCrtcInfo", cookie, xcb_randr_get_crtc_info_reply);
        // The remaining cookies are still read after a failure, so every request sent gets its
        // reply taken. The whole result is then none, never a partial list.
        if (!info) {
            complete = false;
            continue;
        }
        // A CRTC whose mode is None lights nothing and is left out.
        if (info->mode != XCB_NONE) lit.push_back({info->x, info->y, info->width, info->height});
    }
    if (!complete) return std::nullopt;
    return lit;
}

std::string atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    const auto answer = reply(connection, "GetAtomName", xcb_get_atom_name(connection, atom), xcb_get_atom_name_reply);
    if (!answer) return {};
    // The name in the reply has no terminating NUL, so its length is passed. The result is empty
    // when there is no reply.
    return {xcb_get_atom_name_name(answer.get()), std::size_t(xcb_get_atom_name_name_length(answer.get()))};
}

}  // namespace zoriva::host
