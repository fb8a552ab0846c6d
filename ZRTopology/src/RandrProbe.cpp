/*
 * Reads a RandR snapshot from the X server: screen resources, the primary output, every output's
 * info and EDID property, and every CRTC. All requests are sent before any reply is waited for, so
 * their round trips overlap, and every cookie sent has its reply collected even when its result is
 * then dropped. Failures of single outputs or CRTCs become problem texts and leave that item out;
 * only a failed resources request gives nullopt.
 */
#include "zoriva/topology/RandrProbe.hpp"

#include <algorithm>

#include <spdlog/fmt/fmt.h>
#include <xcb/randr.h>

namespace zoriva {

namespace {

using x11::reply;

// Past the largest EDID (256 blocks), so that a longer property is seen as such.
constexpr std::uint32_t edidLongs = 256 * 128 / 4 + 1;
// As many outputs and CRTCs as any machine has, with room to spare.
constexpr int maximumCount = 1024;

// Copies every mode the resources reply lists, in reply order.
std::vector<RandrMode> modesOf(const xcb_randr_get_screen_resources_current_reply_t& resources) {
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(&resources);
    const int count = xcb_randr_get_screen_resources_current_modes_length(&resources);
    std::vector<RandrMode> read;
    for (int i = 0; i < count; ++i) {
        read.push_back({.id = modes[i].id, .width = modes[i].width, .height = modes[i].height,
                        .dotClock = modes[i].dot_clock, .htotal = modes[i].htotal, .vtotal = modes[i].vtotal,
                        .flags = modes[i].mode_flags});
    }
    return read;
}

// The name is not NUL-terminated, so its length comes from the reply.
std::string nameOf(const xcb_randr_get_output_info_reply_t& info) {
    return std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(&info)),
                       static_cast<std::size_t>(xcb_randr_get_output_info_name_length(&info)));
}

std::vector<std::uint8_t> edidOf(const x11::Result<xcb_randr_get_output_property_reply_t>& property,
                                 const std::string& output, std::vector<std::string>& problems) {
    // A failed request is a problem, and the output then has no EDID bytes.
    if (!property) {
        problems.push_back(fmt::format("EDID of {} not read: {}", output, property.error().describe()));
        return {};
    }
    // A missing property is not a problem, and the output is treated as having no EDID.
    if (property->type == XCB_ATOM_NONE) return {};
    if (property->format != 8) {
        problems.push_back(fmt::format("EDID of {} refused: format {} instead of 8", output, property->format));
        return {};
    }
    const auto* data = xcb_randr_get_output_property_data(property.get());
    // With format 8 the data length counts bytes.
    return {data, data + xcb_randr_get_output_property_data_length(property.get())};
}

}  // namespace

std::optional<RandrState> readRandrState(x11::X11Connection& connection, std::vector<std::string>& problems) {
    xcb_connection_t* c = connection.xcb();
    // Passing 0 for only_if_exists makes the server create the atom when it is missing.
    const auto edidAtom = xcb_intern_atom(c, 0, 4, "EDID");
    const auto primaryCookie = xcb_randr_get_output_primary(c, connection.root());
    const auto resources = reply(c, "RRGetScreenResourcesCurrent",
                                 xcb_randr_get_screen_resources_current(c, connection.root()),
                                 xcb_randr_get_screen_resources_current_reply);
    const auto edid = reply(c, "InternAtom", edidAtom, xcb_intern_atom_reply);
    const auto primary = reply(c, "RRGetOutputPrimary", primaryCookie, xcb_randr_get_output_primary_reply);
    // By this point the atom and primary replies have already been collected, so returning leaves
    // no reply waiting.
    if (!resources) {
        problems.push_back(resources.error().describe());
        return std::nullopt;
    }

    // The same configuration timestamp is passed to every output and CRTC query, matching them to
    // this resources snapshot.
    const xcb_timestamp_t config = resources->config_timestamp;
    const xcb_randr_output_t* outputIds = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const xcb_randr_crtc_t* crtcIds = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    // Counts are capped at maximumCount; ids past the cap are never queried.
    const int outputCount = std::min(maximumCount, xcb_randr_get_screen_resources_current_outputs_length(resources.get()));
    const int crtcCount = std::min(maximumCount, xcb_randr_get_screen_resources_current_crtcs_length(resources.get()));

    std::vector<xcb_randr_get_output_info_cookie_t> infoCookies;
    std::vector<xcb_randr_get_output_property_cookie_t> edidCookies;
    std::vector<xcb_randr_get_crtc_info_cookie_t> crtcCookies;
    for (int i = 0; i < outputCount; ++i) {
        infoCookies.push_back(xcb_randr_get_output_info(c, outputIds[i], config));
        // Without the atom no EDID is asked for, and every output is read without EDID.
        if (edid) {
            edidCookies.push_back(
                xcb_randr_get_output_property(c, outputIds[i], edid->atom, XCB_ATOM_ANY, 0, edidLongs, 0, 0));
        }
    }
    for (int i = 0; i < crtcCount; ++i) crtcCookies.push_back(xcb_randr_get_crtc_info(c, crtcIds[i], config));

    // A failed primary request leaves primary at 0, which matches no output.
    RandrState state{.modes = modesOf(*resources), .primary = primary ? primary->output : 0u};
    for (int i = 0; i < outputCount; ++i) {
        const auto info = reply(c, "RRGetOutputInfo", infoCookies[i], xcb_randr_get_output_info_reply);
        std::optional<x11::Result<xcb_randr_get_output_property_reply_t>> property;
        // The property reply is taken before the info check, so it is collected even for an output
        // that is left out.
        if (edid) property.emplace(reply(c, "RRGetOutputProperty", edidCookies[i], xcb_randr_get_output_property_reply));
        if (!info) {
            problems.push_back(fmt::format("Output {} left out: {}", outputIds[i], info.error().describe()));
            continue;
        }
        RandrOutput output{.id = outputIds[i], .name = nameOf(*info), .crtc = info->crtc};
        if (property) output.edid = edidOf(*property, output.name, problems);
        state.outputs.push_back(std::move(output));
    }
    for (int i = 0; i < crtcCount; ++i) {
        const auto crtc = reply(c, "RRGetCrtcInfo", crtcCookies[i], xcb_randr_get_crtc_info_reply);
        if (!crtc) {
            problems.push_back(fmt::format("CRTC {} left out: {}", crtcIds[i], crtc.error().describe()));
            continue;
        }
        state.crtcs.push_back({.id = crtcIds[i], .x = crtc->x, .y = crtc->y, .width = crtc->width,
                               .height = crtc->height, .mode = crtc->mode, .rotation = crtc->rotation});
    }
    return state;
}

}  // namespace zoriva
