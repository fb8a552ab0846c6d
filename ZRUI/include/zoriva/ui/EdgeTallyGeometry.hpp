// Where an edge tally sits on its display: a bar along the top edge with the
// display's number on a tab hanging from it. Desk frames are the platform's
// pixels; window frames, the bar and the badge are the window system's
// logical pixels, `ratio` device pixels each. Like Qt, a display's top-left
// corner keeps its desk coordinates in logical space and the rest of the
// display scales from it.
#pragma once

#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva::EdgeTallyGeometry {

inline constexpr double barThickness = 5;
inline constexpr double badgeTop = 0;    // from the display's top edge
inline constexpr double badgeLeft = 24;  // from the display's left edge
inline constexpr Size badgeSize{30, 22};

// The tally window for a display at `deskFrame` shown at `ratio` (a ratio
// that is not a positive number is taken as 1): the display's full width, as
// tall as the bar or the badge reaches, never below the display.
Rect windowFrame(const Rect& deskFrame, double ratio);
Rect bar(Size window);
Rect badge(Size window);

// True when any edge or the size moved by a point or more: smaller changes
// are rounding and would only make the window flicker.
bool differs(const Rect& shown, const Rect& wanted);

}  // namespace zoriva::EdgeTallyGeometry
