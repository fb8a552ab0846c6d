// A size in whole pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "zoriva/foundation/Hashing.hpp"

namespace zoriva {

// A plain value type. The defaulted equality and the std::hash below both read `width` and then
// `height`, so equal sizes always hash alike.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    // The presets are declared here and defined below, because a class cannot hold a constexpr
    // static member of its own type while it is still incomplete.
    static const PixelSize p720;
    static const PixelSize p1080;
    static const PixelSize p1440;
    static const PixelSize p2160;

    // width / height; a zero height gives an infinite or NaN ratio.
    double aspectRatio() const { return double(width) / double(height); }
    // "1920×1080", with the multiplication sign.
    std::string description() const;

    // Compares fields as given, so 1920×1080 and 1080×1920 are different sizes.
    bool operator==(const PixelSize&) const = default;
};

// `inline` gives each preset one definition across the program. For example, p1080's aspectRatio()
// is 1920/1080 ≈ 1.778.
inline constexpr PixelSize PixelSize::p720{1280, 720};
inline constexpr PixelSize PixelSize::p1080{1920, 1080};
inline constexpr PixelSize PixelSize::p1440{2560, 1440};
inline constexpr PixelSize PixelSize::p2160{3840, 2160};

std::ostream& operator<<(std::ostream& out, const PixelSize& size);

}  // namespace zoriva

template <>
struct std::hash<zoriva::PixelSize> {
    // Folds `width` and then `height` into a seed that starts at 0.
    std::size_t operator()(const zoriva::PixelSize& size) const noexcept {
        std::size_t seed = 0;
        zoriva::hashCombine(seed, size.width);
        zoriva::hashCombine(seed, size.height);
        return seed;
    }
};
