// A rectangle of whole pixels (root-window pixels on X11). It holds its left
// and top edges but not its right and bottom ones; a rectangle with no width
// or height holds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace zoriva {

struct PixelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(std::int32_t px, std::int32_t py) const {
        return px >= x && py >= y && std::int64_t(px) < std::int64_t(x) + width &&
               std::int64_t(py) < std::int64_t(y) + height;
    }
    std::int64_t area() const { return isEmpty() ? 0 : std::int64_t(width) * height; }
    // None when the two share no pixel.
    std::optional<PixelRect> intersection(const PixelRect& other) const;
    PixelRect offsetBy(std::int32_t dx, std::int32_t dy) const { return {x + dx, y + dy, width, height}; }

    bool operator==(const PixelRect&) const = default;
};

// The parts of `region` outside `hole`, as disjoint rectangles.
std::vector<PixelRect> subtract(const std::vector<PixelRect>& region, const PixelRect& hole);
// The parts of `region` inside `clip`.
std::vector<PixelRect> intersect(const std::vector<PixelRect>& region, const PixelRect& clip);
std::int64_t area(const std::vector<PixelRect>& region);

std::ostream& operator<<(std::ostream& out, const PixelRect& rect);

}  // namespace zoriva
