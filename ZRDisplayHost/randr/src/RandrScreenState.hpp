// Reading what the X screen shows: its size, its RandR monitors and the
// rectangles its CRTCs light. Each read is one or a few round trips on the
// given connection; none when the server does not answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "zoriva/host/ScreenGrowth.hpp"

namespace zoriva::host {

struct RandrMonitor {
    xcb_atom_t name = XCB_ATOM_NONE;
    PixelRect rect{};
    std::uint32_t mmWidth = 0;
    std::uint32_t mmHeight = 0;
};

std::optional<ScreenSize> readScreenSize(xcb_connection_t* connection, xcb_window_t root);
std::optional<std::vector<RandrMonitor>> readMonitors(xcb_connection_t* connection, xcb_window_t root);
// The rectangles of the CRTCs that show a mode: what real monitors light.
std::optional<std::vector<PixelRect>> readLitCrtcs(xcb_connection_t* connection, xcb_window_t root);
std::string atomName(xcb_connection_t* connection, xcb_atom_t atom);

}  // namespace zoriva::host
