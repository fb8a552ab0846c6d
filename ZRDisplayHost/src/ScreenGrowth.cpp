#include "zoriva/host/ScreenGrowth.hpp"

#include <algorithm>

namespace zoriva::host {

namespace {

bool isEmpty(const ScreenRect& rect) { return rect.width <= 0 || rect.height <= 0; }

std::int64_t right(const ScreenRect& rect) { return std::int64_t(rect.x) + rect.width; }
std::int64_t bottom(const ScreenRect& rect) { return std::int64_t(rect.y) + rect.height; }

}  // namespace

ScreenSize screenSizeHolding(ScreenSize floor, std::span<const ScreenRect> shown) {
    std::int64_t width = floor.width;
    std::int64_t height = floor.height;
    for (const ScreenRect& rect : shown) {
        if (isEmpty(rect)) continue;
        width = std::max(width, right(rect));
        height = std::max(height, bottom(rect));
    }
    constexpr std::int64_t largest = INT32_MAX;
    return {std::int32_t(std::min(width, largest)), std::int32_t(std::min(height, largest))};
}

bool holds(ScreenSize size, const ScreenRect& rect) {
    return rect.x >= 0 && rect.y >= 0 && right(rect) <= size.width && bottom(rect) <= size.height;
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    if (isEmpty(a) || isEmpty(b)) return false;
    return std::max<std::int64_t>(a.x, b.x) < std::min(right(a), right(b)) &&
           std::max<std::int64_t>(a.y, b.y) < std::min(bottom(a), bottom(b));
}

std::ostream& operator<<(std::ostream& out, const ScreenRect& rect) {
    return out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

std::ostream& operator<<(std::ostream& out, const ScreenSize& size) {
    return out << size.width << "x" << size.height;
}

}  // namespace zoriva::host
