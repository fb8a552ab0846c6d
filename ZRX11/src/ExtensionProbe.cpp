/*
 * Finds which X extensions the server offers and which version each agrees to, in two waves. The
 * QueryExtension requests for all nine are prefetched together before any presence is read. Each
 * present extension's version request is then sent, and the step that reads its reply is queued in
 * settle. The queue runs only after every request is out, so the replies come back in one round
 * trip. An extension that is not present, or whose version query fails, never reaches agree.
 */
#include "ExtensionProbe.hpp"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include "zoriva/x11/XcbXkb.hpp"

#include <functional>
#include <utility>
#include <vector>

#include "zoriva/x11/XReply.hpp"

namespace zoriva::x11 {

namespace {

// The minimum version that counts as usable; for most extensions it is also sent as the client's
// own version.
struct Needed {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

// Fills in what the connection setup knows; the version comes later.
ExtensionInfo presence(xcb_connection_t* connection, xcb_extension_t* extension, std::string_view name) {
    // An absent extension returns with only its name set, so queryVersion sees present false and
    // sends nothing.
    ExtensionInfo info{.name = name};
    // This waits for the prefetched QueryExtension reply and gives null when the connection has
    // failed.
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    if (data == nullptr || !data->present) return info;
    info.present = true;
    info.majorOpcode = data->major_opcode;
    info.firstEvent = data->first_event;
    info.firstError = data->first_error;
    return info;
}

void agree(ExtensionInfo& info, std::uint32_t major, std::uint32_t minor, Needed needed) {
    info.major = major;
    info.minor = minor;
    // Versions are compared as a pair: when 1.5 is needed, a server agreeing to 1.6 or 2.0 passes
    // and 1.4 fails.
    info.usable = major > needed.major || (major == needed.major && minor >= needed.minor);
}

// Sends the version request of a present extension and settles its reply.
template <class Cookie, class Reply, class Send, class Read>
void queryVersion(xcb_connection_t* connection, ExtensionInfo& info, Needed needed, Send send,
                  Reply* (*get)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Read read,
                  std::vector<std::function<void()>>& settle) {
    if (!info.present) return;
    const Cookie cookie = send(connection, needed);
    // info is captured by reference; it refers into found, which outlives the settle steps because
    // they all run before probeExtensions returns.
    settle.push_back([connection, &info, needed, cookie, get, read] {
        const auto answer = reply(connection, info.name, cookie, get);
        // A refused query, or one on a broken connection, leaves the version and usable as
        // presence set them.
        if (!answer) return;
        const auto [major, minor] = read(*answer);
        agree(info, major, minor, needed);
    });
}

}  // namespace

X11Extensions probeExtensions(xcb_connection_t* connection) {
    xcb_extension_t* const ids[] = {&xcb_randr_id,  &xcb_composite_id, &xcb_damage_id,
                                    &xcb_shm_id,    &xcb_render_id,    &xcb_xfixes_id,
                                    &xcb_input_id,  &xcb_test_id,      &xcb_xkb_id};
    // All QueryExtension requests go out here, before presence waits on any reply, so they share
    // one round trip.
    for (xcb_extension_t* id : ids) xcb_prefetch_extension_data(connection, id);

    X11Extensions found{
        .randr = presence(connection, &xcb_randr_id, "RANDR"),
        .composite = presence(connection, &xcb_composite_id, "Composite"),
        .damage = presence(connection, &xcb_damage_id, "DAMAGE"),
        .shm = presence(connection, &xcb_shm_id, "MIT-SHM"),
        .render = presence(connection, &xcb_render_id, "RENDER"),
        .xfixes = presence(connection, &xcb_xfixes_id, "XFIXES"),
        .xinput = presence(connection, &xcb_input_id, "XInputExtension"),
        .xtest = presence(connection, &xcb_test_id, "XTEST"),
        .xkb = presence(connection, &xcb_xkb_id, "XKEYBOARD"),
    };

    std::vector<std::function<void()>> settle;
    queryVersion<xcb_randr_query_version_cookie_t>(
        connection, found.randr, {1, 5},
        [](xcb_connection_t* c, Needed n) { return xcb_randr_query_version(c, n.major, n.minor); },
        xcb_randr_query_version_reply,
        [](const auto& r) { return std::pair{r.major_version, r.minor_version}; }, settle);
    queryVersion<xcb_composite_query_version_cookie_t>(
        connection, found.composite, {0, 4},
        [](xcb_connection_t* c, Needed n) { return xcb_composite_query_version(c, n.major, n.minor); },
        xcb_composite_query_version_reply,
        [](const auto& r) { return std::pair{r.major_version, r.minor_version}; }, settle);
    queryVersion<xcb_damage_query_version_cookie_t>(
        connection, found.damage, {1, 1},
        [](xcb_connection_t* c, Needed n) { return xcb_damage_query_version(c, n.major, n.minor); },
        xcb_damage_query_version_reply,
        [](const auto& r) { return std::pair{r.major_version, r.minor_version}; }, settle);
    queryVersion<xcb_shm_query_version_cookie_t>(
        connection, found.shm, {1, 1},
        [](xcb_connection_t* c, Needed) { return xcb_shm_query_version(c); }, xcb_shm_query_version_reply,
        [](const auto& r) {
            return std::pair<std::uint32_t, std::uint32_t>{r.major_version, r.minor_version};
        },
        settle);
    queryVersion<xcb_render_query_version_cookie_t>(
        connection, found.render, {0, 11},
        [](xcb_connection_t* c, Needed n) { return xcb_render_query_version(c, n.major, n.minor); },
        xcb_render_query_version_reply,
        [](const auto& r) { return std::pair{r.major_version, r.minor_version}; }, settle);
    queryVersion<xcb_xfixes_query_version_cookie_t>(
        connection, found.xfixes, {5, 0},
        [](xcb_connection_t* c, Needed n) { return xcb_xfixes_query_version(c, n.major, n.minor); },
        xcb_xfixes_query_version_reply,
        [](const auto& r) { return std::pair{r.major_version, r.minor_version}; }, settle);
    queryVersion<xcb_input_xi_query_version_cookie_t>(
        connection, found.xinput, {2, 2},
        [](xcb_connection_t* c, Needed n) { return xcb_input_xi_query_version(c, n.major, n.minor); },
        xcb_input_xi_query_version_reply,
        [](const auto& r) {
            return std::pair<std::uint32_t, std::uint32_t>{r.major_version, r.minor_version};
        },
        settle);
    queryVersion<xcb_test_get_version_cookie_t>(
        connection, found.xtest, {2, 2},
        [](xcb_connection_t* c, Needed n) { return xcb_test_get_version(c, n.major, n.minor); },
        xcb_test_get_version_reply,
        [](const auto& r) {
            return std::pair<std::uint32_t, std::uint32_t>{r.major_version, r.minor_version};
        },
        settle);
    // XKB has no plain version query: UseExtension both negotiates the version and enables XKB for
    // this connection.
    queryVersion<xcb_xkb_use_extension_cookie_t>(
        connection, found.xkb, {1, 0},
        [](xcb_connection_t* c, Needed n) { return xcb_xkb_use_extension(c, n.major, n.minor); },
        xcb_xkb_use_extension_reply,
        [](const auto& r) {
            // When the server answers that it does not support the version, 0.0 is reported, so
            // agree marks XKB unusable even though the request itself succeeded.
            return std::pair<std::uint32_t, std::uint32_t>{r.supported ? r.serverMajor : 0u,
                                                           r.supported ? r.serverMinor : 0u};
        },
        settle);
    // Replies are read in the order the requests were sent; each step blocks only until its own
    // reply has arrived.
    for (const auto& step : settle) step();
    return found;
}

}  // namespace zoriva::x11
