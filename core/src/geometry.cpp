/*
 * Rectangle and aspect helpers that cope with NaN, infinite and non-positive values by returning
 * fallbacks instead of propagating them. Depending on the helper, the fallback is no intersection,
 * an aspect of 1, zeroed fields, the unit rect, or the input returned as it was.
 */
#include "zoriva/core/geometry.hpp"

#include <cmath>

namespace zoriva::core {

std::optional<Rect> Rect::intersection(const Rect& other) const {
    // fmax/fmin drop a NaN operand in favour of the other one.
    const double left = std::fmax(x, other.x);
    const double top = std::fmax(y, other.y);
    const double right = std::fmin(x + w, other.x + other.w);
    const double bottom = std::fmin(y + h, other.y + other.h);
    const double width = right - left;
    const double height = bottom - top;
    // A width of zero also rejects rects that only touch. For {0,0,10,10} and {10,0,5,5}, left and
    // right are both 10, so the result is nullopt.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) || width <= 0 ||
        !geometry::is_positive_finite(height)) {
        return std::nullopt;
    }
    return Rect{left, top, width, height};
}

Rect Rect::normalized_in(const Rect& outer) const {
    if (!geometry::has_area(outer)) {
        return geometry::unit_rect;
    }
    // Expresses this rect as fractions of outer. For example, {50,0,100,50} inside {0,0,200,100}
    // becomes {0.25,0,0.5,0.5}.
    return {(x - outer.x) / outer.w, (y - outer.y) / outer.h, w / outer.w, h / outer.h};
}

namespace geometry {

bool is_positive_finite(double value) {
    return std::isfinite(value) && value > 0;
}

double sanitized_aspect(double aspect) {
    return is_positive_finite(aspect) ? aspect : 1.0;
}

double sanitized_aspect(const Rect& rect) {
    // A zero height gives an infinite or NaN ratio, which falls back to 1.
    return sanitized_aspect(rect.w / rect.h);
}

double sanitized_aspect(const Size& size) {
    return sanitized_aspect(size.w / size.h);
}

bool has_area(const Rect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.w) && rect.w > 0 &&
           is_positive_finite(rect.h);
}

Rect sanitized(const Rect& rect) {
    const auto position = [](double value) { return std::isfinite(value) ? value : 0.0; };
    const auto size = [](double value) { return is_positive_finite(value) ? value : 0.0; };
    return {position(rect.x), position(rect.y), size(rect.w), size(rect.h)};
}

// Trims src symmetrically so the part shown has target_aspect, where src is scaled by
// display_aspect. Example: src {0,0,1,1}, display_aspect 16/9, target 1 gives shown about 1.78,
// width 0.5625 and x 0.21875.
Rect cover(const Rect& src, double display_aspect, double target_aspect) {
    if (!is_positive_finite(target_aspect) || !std::isfinite(src.x) || !std::isfinite(src.y) ||
        !std::isfinite(src.w) || src.w <= 0 || !is_positive_finite(src.h)) {
        return src;
    }
    const double shown = sanitized_aspect(display_aspect * src.w / src.h);
    if (shown > target_aspect) {
        const double width = src.w * (target_aspect / shown);
        return {src.x + (src.w - width) / 2, src.y, width, src.h};
    }
    const double height = src.h * (shown / target_aspect);
    return {src.x, src.y + (src.h - height) / 2, src.w, height};
}

std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "Point(" << point.x << ", " << point.y << ")";
}

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << "Size(" << size.w << " x " << size.h << ")";
}

}  // namespace geometry
}  // namespace zoriva::core
