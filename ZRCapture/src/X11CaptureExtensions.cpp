/*
 * Finds which of the six capture-related X extensions the server offers, and at what version, then
 * bundles that with session facts from the environment. negotiateCaptureExtensions first asks xcb
 * to prefetch every extension's presence data so those round trips overlap. It then sends
 * QueryVersion for each present extension, passing the highest version this code supports, and
 * records the server's answer. Absent extensions keep a default Version. probeCaptureEnvironment
 * reads XDG_SESSION_TYPE and WAYLAND_DISPLAY, then opens a short-lived connection used only for
 * this negotiation.
 */
#include "X11CaptureExtensions.hpp"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <cstdlib>

#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// True only when xcb returned presence data and that data marks the extension present; missing
// data counts as absent.
bool present(xcb_connection_t* connection, xcb_extension_t* extension) {
    const auto* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

template <typename Reply>
CaptureExtensions::Version version(Reply* reply) {
    const x11::Owned<Reply> owner(reply);
    // A failed query gives a default Version rather than stopping the negotiation, so one broken
    // extension leaves the others reported.
    if (!owner) return {};
    return {true, owner->major_version, owner->minor_version};
}

}  // namespace

CaptureExtensions negotiateCaptureExtensions(xcb_connection_t* connection) {
    for (xcb_extension_t* extension :
         {&xcb_composite_id, &xcb_damage_id, &xcb_shm_id, &xcb_render_id, &xcb_xfixes_id, &xcb_randr_id}) {
        xcb_prefetch_extension_data(connection, extension);
    }
    CaptureExtensions found;
    if (present(connection, &xcb_composite_id)) {
        found.composite = version(xcb_composite_query_version_reply(
            connection, xcb_composite_query_version(connection, 0, 4), nullptr));
    }
    if (present(connection, &xcb_damage_id)) {
        found.damage =
            version(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    }
    if (present(connection, &xcb_shm_id)) {
        // MIT-SHM's version query carries no client version, unlike the other five.
        found.shm = version(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    }
    if (present(connection, &xcb_render_id)) {
        found.render = version(
            xcb_render_query_version_reply(connection, xcb_render_query_version(connection, 0, 11), nullptr));
    }
    if (present(connection, &xcb_xfixes_id)) {
        found.xfixes =
            version(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
    }
    if (present(connection, &xcb_randr_id)) {
        found.randr =
            version(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    }
    return found;
}

CaptureEnvironment probeCaptureEnvironment(const char* displayName) {
    CaptureEnvironment environment;
    if (const char* session = std::getenv("XDG_SESSION_TYPE")) environment.sessionType = session;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    environment.hasWaylandDisplay = wayland && *wayland;
    // xcb_connect returns a connection object even when it fails, so it is disconnected on both
    // paths; only a working one is negotiated.
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    if (!xcb_connection_has_error(connection)) environment.extensions = negotiateCaptureExtensions(connection);
    xcb_disconnect(connection);
    return environment;
}

}  // namespace zoriva
