/*
 * Chooses where to park a display of a given size so that it meets the desk's displays at corner
 * points only. Each desk display's four corners give a candidate rectangle. `spots` keeps those
 * that share no edge or area with any display, `bestSpot` ranks them against the main display's
 * centre, and `plan` adds a pin holding every display at its current origin. Helpers alongside
 * clamp a point into the nearest rectangle, find other processes' windows on a display and check a
 * parked frame.
 */
#include "zoriva/sinks/DisplayParking.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

namespace zoriva::DisplayParking {

namespace {

// Each display's candidates are generated in this order.
constexpr std::array corners{Corner::bottomRight, Corner::bottomLeft, Corner::topRight,
                             Corner::topLeft};

// edgeOrArea covers both a shared edge segment (one overlap zero, the other positive) and a shared
// area.
enum class Contact { none, corner, edgeOrArea };

// NaN overlaps compare false everywhere, so a rectangle with a NaN edge counts
// as sharing an area and is never chosen.
Contact contact(const Rect& a, const Rect& b) {
    // Example: a = (0,0,100,100) and b = (100,100,50,50) give overlaps 0 and 0, a corner; b at
    // (100,50) gives 0 and 50, an edge; b at (101,0) gives -1, none.
    const double overlapX = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double overlapY = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    if (overlapX < 0 || overlapY < 0) return Contact::none;
    if (overlapX == 0 && overlapY == 0) return Contact::corner;
    return Contact::edgeOrArea;
}

// Puts the rectangle's opposite corner on the display's `corner`, leaving contacts at 0 for
// `spots` to fill. Example: display (0,0,1920,1080), size 1280x720, topLeft gives origin
// (-1280,-720) touching at (0,0).
Spot candidate(Size size, const DeskDisplay& display, Corner corner) {
    const Rect& frame = display.frame;
    switch (corner) {
        case Corner::bottomRight:
            return {{frame.maxX(), frame.maxY()}, display.id, corner, {frame.maxX(), frame.maxY()}, 0};
        case Corner::bottomLeft:
            return {{frame.minX() - size.width, frame.maxY()}, display.id, corner,
                    {frame.minX(), frame.maxY()}, 0};
        case Corner::topRight:
            return {{frame.maxX(), frame.minY() - size.height}, display.id, corner,
                    {frame.maxX(), frame.minY()}, 0};
        case Corner::topLeft:
            return {{frame.minX() - size.width, frame.minY() - size.height}, display.id, corner,
                    {frame.minX(), frame.minY()}, 0};
    }
    return {};
}

// The number of displays touched at corner points, or none when any display
// shares an edge or an area with the rectangle.
std::optional<std::int64_t> cornerContacts(const Rect& rect, const std::vector<DeskDisplay>& displays) {
    std::int64_t contacts = 0;
    for (const DeskDisplay& display : displays) {
        switch (contact(rect, display.frame)) {
            // One shared edge or area rules the rectangle out at once, whatever it touched before.
            case Contact::edgeOrArea: return std::nullopt;
            case Contact::corner: ++contacts; break;
            case Contact::none: break;
        }
    }
    return contacts;
}

// Requires a non-empty `displays`. With no main display the first one is used.
const DeskDisplay& referenceDisplay(const std::vector<DeskDisplay>& displays) {
    const auto main = std::find_if(displays.begin(), displays.end(),
                                   [](const DeskDisplay& display) { return display.isMain; });
    return main == displays.end() ? displays.front() : *main;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

std::vector<Spot> spots(Size size, const std::vector<DeskDisplay>& displays, Reach reach) {
    // The negated tests also turn away NaN sizes.
    if (!(size.width > 0) || !(size.height > 0)) return {};
    std::vector<Spot> result;
    for (const DeskDisplay& display : displays) {
        for (const Corner corner : corners) {
            Spot spot = candidate(size, display, corner);
            // fromOrigin keeps only spots whose origin is non-negative in both coordinates.
            if (reach == Reach::fromOrigin && !(spot.origin.x >= 0 && spot.origin.y >= 0)) continue;
            const Rect rect{spot.origin.x, spot.origin.y, size.width, size.height};
            const auto contacts = cornerContacts(rect, displays);
            // Nullopt means an edge or area is shared; zero contacts would leave the display
            // touching nothing.
            if (!contacts || *contacts < 1) continue;
            spot.contacts = *contacts;
            result.push_back(spot);
        }
    }
    return result;
}

std::optional<Spot> bestSpot(Size size, const std::vector<DeskDisplay>& displays, Reach reach) {
    std::vector<Spot> candidates = spots(size, displays, reach);
    if (candidates.empty()) return std::nullopt;
    // A non-empty `candidates` implies a non-empty `displays`, as referenceDisplay requires.
    const DeskDisplay& reference = referenceDisplay(displays);
    const Point centre{reference.frame.minX() + reference.frame.width / 2,
                       reference.frame.minY() + reference.frame.height / 2};
    const auto onReference = [&](const Spot& spot) { return spot.anchor == reference.id; };
    // Spots anchored on other displays win; those on the reference survive only when nothing else
    // exists, so a one-display desk still gets one.
    if (!std::all_of(candidates.begin(), candidates.end(), onReference)) {
        std::erase_if(candidates, onReference);
    }
    // Fewer contacts, then farther away, then corner order, then lower anchor;
    // min_element keeps the first of complete ties.
    return *std::min_element(candidates.begin(), candidates.end(),
                             [&](const Spot& a, const Spot& b) {
                                 // Example: a lone main display (0,0,1920,1080) gives four spots
                                 // with one contact each, all hypot(960,540) from its centre, so
                                 // corner order decides and bottomRight at (1920,1080) wins.
                                 return std::tuple(a.contacts, -distance(a.touchPoint, centre), a.corner, a.anchor) <
                                        std::tuple(b.contacts, -distance(b.touchPoint, centre), b.corner, b.anchor);
                             });
}

std::optional<Plan> plan(Size size, const std::vector<DeskDisplay>& displays, Reach reach) {
    const auto spot = bestSpot(size, displays, reach);
    if (!spot) return std::nullopt;
    // Every desk display is pinned at its current origin, whether or not the spot touches it.
    Plan result{*spot, {}};
    for (const DeskDisplay& display : displays) {
        result.pins.push_back({display.id, {display.frame.minX(), display.frame.minY()}});
    }
    // A stable sort keeps displays with equal ids in desk order.
    std::stable_sort(result.pins.begin(), result.pins.end(),
                     [](const Pin& a, const Pin& b) { return a.id < b.id; });
    return result;
}

std::optional<Point> nearestPoint(Point point, const std::vector<Rect>& rectangles) {
    // A non-finite point gets no answer.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    std::optional<Point> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Rect& rect : rectangles) {
        // Rectangles under one unit in width or height, or NaN, are skipped; with none left the
        // result is none.
        if (!(std::abs(rect.width) >= 1) || !(std::abs(rect.height) >= 1)) continue;
        // Clamping to maxX - 1 and maxY - 1 keeps the point on the last whole pixel inside.
        // Example: (2500,300) against (0,0,1920,1080) gives (1919,300).
        const Point clamped{std::clamp(point.x, rect.minX(), rect.maxX() - 1),
                            std::clamp(point.y, rect.minY(), rect.maxY() - 1)};
        const double squared = std::pow(clamped.x - point.x, 2) + std::pow(clamped.y - point.y, 2);
        // Squared distances are enough to compare, and the strict < keeps the earliest rectangle
        // on ties.
        if (!nearest || squared < nearestDistance) {
            nearest = clamped;
            nearestDistance = squared;
        }
    }
    return nearest;
}

std::vector<StrayWindow> strayWindows(const std::vector<WindowRecord>& windows, Rect displayFrame,
                                      std::int32_t ownProcessID) {
    std::vector<StrayWindow> result;
    for (const WindowRecord& window : windows) {
        if (window.layer != 0 || window.ownerProcessID == ownProcessID) continue;
        // A window counts for the display that holds its centre.
        const Point centre{window.frame.minX() + std::abs(window.frame.width) / 2,
                           window.frame.minY() + std::abs(window.frame.height) / 2};
        if (!displayFrame.contains(centre)) continue;
        result.push_back({window.id, window.ownerName, window.ownerProcessID, window.frame});
    }
    return result;
}

// True only with at least one corner contact and no shared edge or area; an empty list gives
// false.
bool touchesAtCornersOnly(const Rect& display, const std::vector<Rect>& realFrames) {
    bool corner = false;
    for (const Rect& frame : realFrames) {
        switch (contact(display, frame)) {
            case Contact::edgeOrArea: return false;
            case Contact::corner: corner = true; break;
            case Contact::none: break;
        }
    }
    return corner;
}

// Indexed by the enumerator's value, so `names` follows the enum's declared order.
std::ostream& operator<<(std::ostream& out, Corner corner) {
    constexpr std::array names{"bottomRight", "bottomLeft", "topRight", "topLeft"};
    return out << names[static_cast<std::size_t>(corner)];
}

std::ostream& operator<<(std::ostream& out, const Spot& spot) {
    return out << "Spot(" << spot.origin << " off " << spot.anchor << " " << spot.corner
               << ", touching at " << spot.touchPoint << ", " << spot.contacts << " contacts)";
}

std::ostream& operator<<(std::ostream& out, const Pin& pin) {
    return out << "Pin(" << pin.id << " at " << pin.origin << ")";
}

std::ostream& operator<<(std::ostream& out, const Plan& plan) {
    out << "Plan(" << plan.spot;
    for (const Pin& pin : plan.pins) out << " " << pin;
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const WindowRecord& window) {
    return out << "WindowRecord(" << window.id << " \"" << window.ownerName << "\" pid "
               << window.ownerProcessID << " layer " << window.layer << " " << window.frame << ")";
}

}  // namespace zoriva::DisplayParking

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const DeskDisplay& display) {
    return out << "DeskDisplay(" << display.id << " " << display.frame
               << (display.isMain ? " main" : "") << ")";
}

std::ostream& operator<<(std::ostream& out, const StrayWindow& window) {
    return out << "StrayWindow(" << window.id << " \"" << window.ownerName << "\" pid "
               << window.ownerProcessID << " " << window.frame << ")";
}

}  // namespace zoriva
