// The Lens: which part of the spotlit display to show so that text stays
// above the reading floor of 0.75 canvas pixels per desk point.
//
// Crops, windows, cursors and display frames are desk points; the box the
// spotlight may occupy is canvas pixels. A crop equal to the display frame
// means the Lens is not cropping. Nothing here has timing: the animator glides
// between successive crops.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "zoriva/core/api.hpp"
#include "zoriva/core/geometry.hpp"

namespace zoriva::core::lens {

// Canvas pixels per desk point below which Auto engages.
inline constexpr double READING_FLOOR = 0.75;
// Canvas pixels per desk point above which an engaged Auto lets go.
inline constexpr double RELEASE_DENSITY = 0.8;

// What the arrangement hands the Lens on each refresh.
struct LensInput {
    std::optional<geometry::Point> cursor;  // desk points, only when on the spotlit display
    std::optional<Rect> window;             // front window, only when on the spotlit display
    Lens lens;
    std::string display;        // the spotlit display's id
    Rect frame;                 // its desk frame
    geometry::Size box;         // canvas pixels the spotlight may occupy
    bool shape_to_box = false;  // the crop must take the box's aspect (Desk with Lift)

    bool operator==(const LensInput&) const = default;
};

// The Lens's memory between refreshes of one Stage.
struct Tracker {
    std::optional<Rect> last_crop;       // desk points; what `follow` gave last
    std::optional<std::string> display;  // the display being tracked
    bool engaged = false;                // Auto is cropping (hysteresis)

    // The crop to show for `input`; `input.frame` itself when not cropping or
    // when the frame is degenerate.
    Rect frame(const LensInput& input);
    // Forget everything: the next crop starts afresh.
    void clear();
    // A crop of `size` (limited to `display`) that moves only as far as needed
    // to keep `focus` (else the centre of `window`) inside its inner 60 %.
    // `window` must already lie inside `display`.
    Rect follow(const Rect& display, geometry::Size size, std::optional<geometry::Point> focus,
                const std::optional<Rect>& window);

    bool operator==(const Tracker&) const = default;
};

// A region around `window` (inside `display`), padded by up to 12 points (less
// when that would overflow `reach`), at least 200 x 200 or the display's size,
// grown to `box_aspect` when given, and kept inside the display.
Rect frame_window(const Rect& window, const Rect& display,
                  const std::optional<geometry::Size>& reach,
                  const std::optional<double>& box_aspect);

std::ostream& operator<<(std::ostream& out, const LensInput& input);
std::ostream& operator<<(std::ostream& out, const Tracker& tracker);

}  // namespace zoriva::core::lens
