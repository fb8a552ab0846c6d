// A rasterised string's coverage: one byte per pixel, 0 (none) to 255 (full),
// rows top to bottom, `width` bytes per row with no padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace zoriva {

struct TextMask {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> coverage{};  // width * height bytes

    std::uint8_t at(std::int64_t x, std::int64_t y) const {
        return coverage[static_cast<std::size_t>(y * width + x)];
    }

    bool operator==(const TextMask&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextMask& mask);

}  // namespace zoriva
