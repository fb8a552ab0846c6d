// A rectangle as the platform reports it: an origin and a size, where the size
// may be negative (the origin is then the right or bottom edge). The min and
// max edges, `standardized`, `area`, `intersection` and `contains` all read it
// as the area it covers, so both spellings of one area behave alike; equality
// compares the fields as given.
//
// The space (desk points, canvas pixels or a display's normalised 0...1) is
// given by the field that holds the rectangle.
#pragma once

#include <optional>
#include <ostream>

#include "zoriva/foundation/Point.hpp"

namespace zoriva {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;

    // The same area with a non-negative size.
    Rect standardized() const;
    double area() const;
    // The overlap of two rectangles, none when they share no area (touching
    // edges, an empty rectangle, or a NaN edge).
    std::optional<Rect> intersection(const Rect& other) const;
    // Left and top edges are inside, right and bottom edges outside.
    bool contains(const Point& point) const;

    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& rect);

}  // namespace zoriva
