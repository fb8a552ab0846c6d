// A colour: straight (not premultiplied) sRGB components and alpha, each 0...1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

#include "zoriva/foundation/Hashing.hpp"

namespace zoriva {

// Floats with no clamping. Alpha defaults to 1, so a default RGBA is opaque black.
struct RGBA {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    // From 0xRRGGBB; bits above the low 24 are ignored.
    static constexpr RGBA hex(std::uint32_t value, float alpha = 1) {
        // Each byte is divided by 255. For example, 0xFF8000 gives r 1, g 128/255 ≈ 0.502 and b 0.
        return {float((value >> 16) & 0xFF) / 255, float((value >> 8) & 0xFF) / 255,
                float(value & 0xFF) / 255, alpha};
    }

    // Copies r, g and b unchanged and replaces only alpha, without checking its range.
    constexpr RGBA withAlpha(float alpha) const { return {r, g, b, alpha}; }

    // Compares the four floats exactly, so a colour with a NaN component never equals itself.
    bool operator==(const RGBA&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RGBA& color);

}  // namespace zoriva

template <>
struct std::hash<zoriva::RGBA> {
    // Folds r, g, b and a into the seed in that order.
    std::size_t operator()(const zoriva::RGBA& color) const noexcept {
        std::size_t seed = 0;
        zoriva::hashCombine(seed, color.r);
        zoriva::hashCombine(seed, color.g);
        zoriva::hashCombine(seed, color.b);
        zoriva::hashCombine(seed, color.a);
        return seed;
    }
};
