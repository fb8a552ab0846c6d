/*
 * Finds which display a point or rectangle on the desk belongs to. The constructor drops displays
 * whose frames have a non-finite field or a zero size, orders the rest with deskOrdered, sorts
 * them into physical and virtual lists, and records the main display's height. Lookups return only
 * physical displays: a point inside, or nearest to, a virtual display, or a rectangle that mostly
 * overlaps one, gives none. A point off every display goes to the nearest one.
 */
#include "zoriva/control/DeskMap.hpp"

#include <algorithm>
#include <cmath>

#include "zoriva/foundation/LargestOverlap.hpp"
#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

namespace {

// How far value lies outside [low, high] on one axis, 0 inside: in [0, 10], 12 gives 2 and -3
// gives 3.
double gap(double value, double low, double high) { return std::max({low - value, value - high, 0.0}); }

double distance(Point point, const Rect& frame) {
    // Distance to the nearest edge or corner, 0 inside: point (13, 14) against a frame spanning 0
    // to 10 on both axes gives hypot(3, 4) = 5.
    return std::hypot(gap(point.x, frame.minX(), frame.maxX()), gap(point.y, frame.minY(), frame.maxY()));
}

// Prefers a display flagged isMain and falls back to one whose origin is (0, 0); standardized
// makes a negative height positive. None when neither exists.
std::optional<double> mainHeight(const std::vector<DisplayDescriptor>& displays) {
    for (const auto& display : displays) {
        if (display.isMain) return display.frame.standardized().height;
    }
    for (const auto& display : displays) {
        if (display.frame.x == 0 && display.frame.y == 0) return display.frame.standardized().height;
    }
    return std::nullopt;
}

}  // namespace

bool isUsableFrame(const Rect& frame) {
    // Negative sizes pass here, and lookups standardize rectangles where they need to.
    return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && frame.width != 0 && frame.height != 0;
}

DeskMap::DeskMap(const std::vector<DisplayDescriptor>& displays) {
    std::vector<DisplayDescriptor> usable;
    std::copy_if(displays.begin(), displays.end(), std::back_inserter(usable),
                 [](const DisplayDescriptor& display) { return isUsableFrame(display.frame); });
    usable = deskOrdered(std::move(usable));
    for (const auto& display : usable) (display.isVirtual ? virtualDisplays : physical).push_back(display);
    mainDisplayHeight = mainHeight(usable);
}

std::optional<DisplayDescriptor> DeskMap::display(Point point) const {
    // NaN or infinite coordinates match no display, rather than failing every distance test.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    for (const auto& display : physical) {
        if (display.frame.contains(point)) return display;
    }
    // Reached only when no physical display contains the point; a point inside a virtual display
    // belongs to no display rather than snapping to a nearby physical one.
    for (const auto& display : virtualDisplays) {
        if (display.frame.contains(point)) return std::nullopt;
    }
    const DisplayDescriptor* nearest = nullptr;
    double nearestDistance = 0;
    for (const auto* list : {&physical, &virtualDisplays}) {
        for (const auto& display : *list) {
            const double away = distance(point, display.frame);
            // Strict less-than keeps the first of equal distances, and physical displays are
            // scanned first, so a physical display wins a tie.
            if (nearest == nullptr || away < nearestDistance) {
                nearest = &display;
                nearestDistance = away;
            }
        }
    }
    // nearest is null only when no usable display exists.
    if (nearest == nullptr || nearest->isVirtual) return std::nullopt;
    return *nearest;
}

std::optional<DisplayDescriptor> DeskMap::display(const Rect& showingMostOf) const {
    const Rect rect = showingMostOf.standardized();
    // Standardizing first lets a rectangle with a negative width or height be looked up like its
    // flipped form.
    if (!isUsableFrame(rect)) return std::nullopt;
    std::vector<Rect> frames;
    frames.reserve(physical.size() + virtualDisplays.size());
    for (const auto* list : {&physical, &virtualDisplays}) {
        for (const auto& display : *list) frames.push_back(display.frame);
    }
    // Physical displays come first, so they keep a tie with a virtual one.
    const auto best = largestOverlap(rect, frames);
    // frames lists physical displays first, so any index at or past physical.size() is a virtual
    // display, and that gives none.
    if (!best || *best >= physical.size()) return std::nullopt;
    return physical[*best];
}

std::ostream& operator<<(std::ostream& out, const DeskMap& desk) {
    out << "DeskMap(physical";
    for (const auto& display : desk.physical) out << " " << display.id;
    out << "; virtual";
    for (const auto& display : desk.virtualDisplays) out << " " << display.id;
    return out << "; main height " << OrNone{desk.mainDisplayHeight} << ")";
}

}  // namespace zoriva
