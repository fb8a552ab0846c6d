// Where an edge tally sits on its display: a bar along the top edge with the
// display's number on a tab hanging from it. Window frames are desk points;
// the bar and the badge are points inside the window.
#pragma once

#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva::EdgeTallyGeometry {

inline constexpr double barThickness = 5;
inline constexpr double badgeTop = 0;    // from the display's top edge
inline constexpr double badgeLeft = 24;  // from the display's left edge
inline constexpr Size badgeSize{30, 22};

// The tally window for a display at `deskFrame`: its full width, as tall as
// the bar or the badge reaches, whichever is lower.
Rect windowFrame(const Rect& deskFrame);
Rect bar(Size window);
Rect badge(Size window);

// True when any edge or the size moved by a point or more: smaller changes
// are rounding and would only make the window flicker.
bool differs(const Rect& shown, const Rect& wanted);

}  // namespace zoriva::EdgeTallyGeometry
