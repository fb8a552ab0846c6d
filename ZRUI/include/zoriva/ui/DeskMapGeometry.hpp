// The desk map: every display drawn where it sits on the desk, scaled into
// a view, with a seam between neighbours and a hit area large enough to
// click even for a small, far display. Rectangles are in the view's points,
// origin top-left, y down; edges are snapped to half points.
#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva {

struct DeskMapLayout {
    struct Item {
        DisplayID id{};
        Rect rect{};     // as drawn
        Rect hitRect{};  // what a click lands on; contains `rect`'s centre
        bool operator==(const Item&) const = default;
    };

    std::vector<Item> items{};  // in tile order
    double scale = 0;           // view points per desk point
    Rect contentRect{};         // the whole desk, mapped

    static DeskMapLayout empty() { return {}; }

    // The item under `point`: one whose drawn rectangle holds it, so a grown
    // hit area never takes a click from the display drawn there; else the
    // first whose hit rectangle holds it.
    std::optional<Item> item(Point point) const;
    std::optional<Rect> rect(const DisplayID& id) const;

    bool operator==(const DeskMapLayout&) const = default;
};

struct DeskMapRange {
    double minimum = 0;
    double maximum = 0;
};

namespace DeskMapGeometry {

// Displays with a zero-sized desk frame are left out; no usable display, or
// a size that is not positive, gives the empty layout.
DeskMapLayout fit(const std::vector<DisplayTile>& tiles, Size size, double padding, double seam,
                  double minimumHit);

// The view height at which the desk fills `width` (less padding), within `range`.
double preferredHeight(const std::vector<DisplayTile>& tiles, double width, double padding,
                       DeskMapRange range);

}  // namespace DeskMapGeometry

std::ostream& operator<<(std::ostream& out, const DeskMapRange& range);
std::ostream& operator<<(std::ostream& out, const DeskMapLayout::Item& item);
std::ostream& operator<<(std::ostream& out, const DeskMapLayout& layout);

}  // namespace zoriva
