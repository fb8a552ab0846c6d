// The arrangement: the Stage's parts in, the tiles' resting places out.
//
// `arrange` is the one entry point the Stage calls at each recompute. It is a
// pure function of plain values: the Lens tracker goes in with the input and
// comes back, updated, with the result. Destinations are canvas pixels,
// sources normalised to the display, desk frames desk points.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/core/api.hpp"
#include "zoriva/core/geometry.hpp"
#include "zoriva/core/lens.hpp"
#include "zoriva/core/target.hpp"

namespace zoriva::core::arrange {

// One display that takes part in the picture.
struct Part {
    std::string id;
    std::string name;
    Rect frame;  // desk points
    double scale = 1.0;
    std::uint32_t color_index = 0;
    std::uint32_t number = 0;  // 1-based desk number; a placeholder keeps its old one
    bool blank = false;
    bool connected = true;  // false for a placeholder of a departed display

    // The spotlit display's empty slot in the rail at `dst`.
    Target ghost(const Rect& dst) const;
    // The spotlight lifted forward in Desk, at `dst` showing `src`.
    Target lifted(const Rect& dst, const Rect& src) const;

    bool operator==(const Part&) const = default;
};

// The presenter's pointer, desk points.
struct Cursor {
    std::string display;
    geometry::Point at;

    bool operator==(const Cursor&) const = default;
};

// The front window, when its frame is known; desk points.
struct FrontWindow {
    std::string display;
    Rect rect;

    bool operator==(const FrontWindow&) const = default;
};

struct Input {
    std::vector<Part> parts;  // desk order, placeholders included
    std::optional<std::string> spotlight;
    Layout layout = Layout::Spotlight;  // the Stage's chosen layout
    bool desk_lift = true;
    std::uint32_t spotlight_step = 2;  // index into layout::SPOTLIGHT_PERCENTS
    Lens lens;
    std::uint32_t canvas_width = 1920;
    std::uint32_t canvas_height = 1080;
    std::optional<Cursor> cursor;             // used only on the spotlit display
    std::optional<FrontWindow> front_window;  // used only on the spotlit display
    lens::Tracker tracker;                    // as the previous arrangement left it

    bool operator==(const Input&) const = default;
};

struct Arrangement {
    std::vector<Target> targets;   // back to front
    bool lens_active = false;      // the Lens crops the spotlit display
    std::optional<Layout> layout;  // the effective layout; none when nothing is arranged
    // Canvas pixels the spotlight may occupy, as handed to the Lens; none when
    // the Lens was not consulted.
    std::optional<geometry::Size> spotlight_box;
    lens::Tracker tracker;  // pass back in with the next input

    // The non-ghost target of `display`, or null. Valid while this lives.
    const Target* content(std::string_view display) const;

    bool operator==(const Arrangement&) const = default;
};

// Where every tile of the picture rests. Empty (and the tracker cleared) when
// there is no spotlight or it is not among the parts.
Arrangement arrange(const Input& input);

std::ostream& operator<<(std::ostream& out, const Part& part);
std::ostream& operator<<(std::ostream& out, const Cursor& cursor);
std::ostream& operator<<(std::ostream& out, const FrontWindow& window);
std::ostream& operator<<(std::ostream& out, const Input& input);
std::ostream& operator<<(std::ostream& out, const Arrangement& arrangement);

}  // namespace zoriva::core::arrange
