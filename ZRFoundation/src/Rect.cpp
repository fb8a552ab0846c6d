/*
 * Floating-point rectangles whose width or height may be negative, meaning the rect extends left
 * or up from its origin. The min and max accessors undo that sign, so area, intersection and
 * containment all act on the standardized rect.
 */
#include "zoriva/foundation/Rect.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva {

namespace {

bool hasNaN(const Rect& rect) {
    return std::isnan(rect.x) || std::isnan(rect.y) || std::isnan(rect.width) ||
           std::isnan(rect.height);
}

}  // namespace

// Example: x 200 with width -100 gives minX 100 and maxX 200.
double Rect::minX() const { return width < 0 ? x + width : x; }
double Rect::minY() const { return height < 0 ? y + height : y; }
double Rect::maxX() const { return width < 0 ? x : x + width; }
double Rect::maxY() const { return height < 0 ? y : y + height; }

Rect Rect::standardized() const {
    return {minX(), minY(), std::abs(width), std::abs(height)};
}

double Rect::area() const { return std::abs(width) * std::abs(height); }

std::optional<Rect> Rect::intersection(const Rect& other) const {
    // NaN makes every comparison below false, so without this check a NaN-sized rect would come
    // out instead of nullopt.
    if (hasNaN(*this) || hasNaN(other)) return std::nullopt;
    const double left = std::max(minX(), other.minX());
    const double top = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::min(maxY(), other.maxY());
    // Edge-touching or zero-size overlaps give nullopt. Any rect returned has a positive width and
    // height.
    if (right <= left || bottom <= top) return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

bool Rect::contains(const Point& point) const {
    // The test is half-open: points on the min edges are inside and points on the max edges are
    // not.
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "Rect(" << rect.x << ", " << rect.y << ", " << rect.width << " x "
               << rect.height << ")";
}

}  // namespace zoriva
