// How large the X screen must be for the virtual display: every monitor,
// real or client-made, lies inside the framebuffer (a monitor outside it
// freezes every share of it), and the screen never ends up smaller than the
// desk needs without any display of ours. Pixels of the root window.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva::host {

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const ScreenSize&) const = default;
};

// The smallest size at least `floor` whose framebuffer holds the right and
// bottom edges of every rectangle in `shown`; empty rectangles add nothing.
ScreenSize screenSizeHolding(ScreenSize floor, std::span<const PixelRect> shown);

// True when `rect` lies wholly inside a framebuffer of `size`.
bool holds(ScreenSize size, const PixelRect& rect);

std::ostream& operator<<(std::ostream& out, const ScreenSize& size);

}  // namespace zoriva::host
