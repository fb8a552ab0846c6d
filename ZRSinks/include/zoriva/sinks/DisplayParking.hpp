// Where the virtual display sits on the desk: diagonally off a corner of a
// real display, touching the real desk only at corner points, so no edge is
// shared and neither windows nor the pointer can slide onto it. Also the
// nearest real point for a pointer that strayed onto it, and the other
// applications' windows that lie on it.
//
// Global display coordinates in points: origin at the top-left of the main
// display, y down. Pure geometry; nothing here calls out.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva {

struct DeskDisplay {
    std::uint32_t id = 0;
    Rect frame{};
    bool isMain = false;

    bool operator==(const DeskDisplay&) const = default;
};

struct StrayWindow {
    std::uint32_t id = 0;  // window number
    std::string ownerName{};
    std::int32_t ownerProcessID = 0;
    Rect frame{};

    bool operator==(const StrayWindow&) const = default;
};

namespace DisplayParking {

// Where the virtual display sits relative to its anchor; also the order in
// which corners are tried and their tie-break rank.
enum class Corner : std::uint8_t { bottomRight, bottomLeft, topRight, topLeft };

struct Spot {
    Point origin{};       // the virtual display's top-left
    std::uint32_t anchor = 0;
    Corner corner = Corner::bottomRight;
    Point touchPoint{};   // the anchor's corner where the two touch
    std::int64_t contacts = 0;  // real displays touched at a corner point

    bool operator==(const Spot&) const = default;
};

struct Pin {
    std::uint32_t id = 0;
    Point origin{};

    bool operator==(const Pin&) const = default;
};

struct Plan {
    Spot spot{};
    std::vector<Pin> pins{};  // by id, ascending

    bool operator==(const Plan&) const = default;
};

struct WindowRecord {
    std::uint32_t id = 0;
    std::string ownerName{};
    std::int32_t ownerProcessID = 0;
    std::int64_t layer = 0;
    Rect frame{};

    bool operator==(const WindowRecord&) const = default;
};

// Where a spot may lie: anywhere in desk space, or only right of and below
// its origin, as on X11, whose framebuffer starts there (a monitor left of or
// above it cannot be shown).
enum class Reach : std::uint8_t { anywhere, fromOrigin };

// Every spot where a display of `size` touches the given displays at corner
// points only, in generation order (display, then corner). None for a size
// that is not positive.
std::vector<Spot> spots(Size size, const std::vector<DeskDisplay>& displays, Reach reach = Reach::anywhere);
// The spot with the fewest contacts, kept off the main display when another
// display offers one, farthest from the main display's centre.
std::optional<Spot> bestSpot(Size size, const std::vector<DeskDisplay>& displays, Reach reach = Reach::anywhere);
// The best spot and every display pinned at its current origin.
std::optional<Plan> plan(Size size, const std::vector<DeskDisplay>& displays, Reach reach = Reach::anywhere);
// The point inside the rectangles (at least 1 x 1) nearest to `point`, clamped
// one point in from the right and bottom edges so it lies strictly inside.
std::optional<Point> nearestPoint(Point point, const std::vector<Rect>& rectangles);
// Ordinary windows (layer 0) of other processes whose centre lies on `displayFrame`.
std::vector<StrayWindow> strayWindows(const std::vector<WindowRecord>& windows, Rect displayFrame,
                                      std::int32_t ownProcessID);
// True when `display` touches at least one of `realFrames` at a corner point
// and shares an edge or an area with none.
bool touchesAtCornersOnly(const Rect& display, const std::vector<Rect>& realFrames);

std::ostream& operator<<(std::ostream& out, Corner corner);
std::ostream& operator<<(std::ostream& out, const Spot& spot);
std::ostream& operator<<(std::ostream& out, const Pin& pin);
std::ostream& operator<<(std::ostream& out, const Plan& plan);
std::ostream& operator<<(std::ostream& out, const WindowRecord& window);

}  // namespace DisplayParking

std::ostream& operator<<(std::ostream& out, const DeskDisplay& display);
std::ostream& operator<<(std::ostream& out, const StrayWindow& window);

}  // namespace zoriva
