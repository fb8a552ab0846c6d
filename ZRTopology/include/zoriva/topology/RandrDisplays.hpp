// Turns one RandR read into the raw displays of DisplayProbe and the facts of
// ScreenFacts. Pure: a server that lies (a CRTC without its mode, a zero-sized
// mode, a hostile EDID) gives a sane list and a problem to log.
//
// Bounds are the CRTC's rectangle in root pixels divided by the desktop's
// pixels per point (X11DesktopScale), one scale for the whole desk as X11
// has; the mode keeps its pixels, so each display's scale is that figure. Each output lit by a CRTC with a mode is one display, numbered by
// its output id, its unit the output's index in the resources. The output's
// connection state is not consulted: drivers update it only when asked to
// probe, and a lit CRTC extends the desk whatever the state says.
// Outputs showing the same rectangle (one CRTC, or CRTCs at the same place
// and size) are a mirror set whose master is the primary output when it is
// in the set, else the lowest output id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zoriva/topology/RandrState.hpp"
#include "zoriva/topology/RawDisplay.hpp"
#include "zoriva/topology/ScreenFact.hpp"

namespace zoriva {

struct RandrReading {
    std::vector<RawDisplay> displays{};             // in output order
    std::map<std::uint32_t, ScreenFact> facts{};    // by output id, for the displays
    std::vector<std::string> problems{};            // one line each

    bool operator==(const RandrReading&) const = default;
};

RandrReading readRandr(const RandrState& state, double pixelsPerPoint = 1);

// dot clock / (htotal × vtotal), doubled when interlaced and halved for
// double scan; 0 when the totals are 0.
double refreshRate(const RandrMode& mode);

// Embedded panels: connectors named eDP, LVDS or DSI.
bool isBuiltinConnector(const std::string& name);

}  // namespace zoriva
