// How one axis of a source surface maps onto one axis of a tile, and which
// filter footprint each destination pixel averages.
//
// Source positions are texel coordinates (texel i covers [i, i + 1));
// destination positions are canvas pixels. A reduction averages every texel
// under a pixel in proportion to its coverage; an axis whose source and
// destination lengths differ by at most 2 is drawn 1:1 on whole texels.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

namespace zoriva {

struct AxisMapping {
    // The most bilinear tap pairs per destination pixel on one axis.
    static constexpr std::int32_t maxPairs = 16;

    double origin = 0;     // source texel coordinate at the tile's origin
    double scale = 1;      // source texels per canvas pixel
    double footprint = 1;  // texels each destination pixel averages, at least 1
    std::int32_t pairs = 1;  // bilinear taps (two texels each) per pixel, 1...16
    bool isAligned = false;  // every pixel's footprint starts on a whole texel
    bool isUnity = false;    // drawn 1:1 with a whole-texel offset

    // The mapping of the source span [s, s + L) onto the destination span
    // [d, d + D); none unless L and D are positive and finite and s and d finite.
    static std::optional<AxisMapping> make(double s, double L, double d, double D);

    // The texels a draw may read, as [first, end): the whole texture for a
    // unity axis, else the texels the crop [s, s + L) touches (with a
    // tolerance of one millionth), at least one and never past `limit`.
    struct Texels {
        double first = 0;
        double end = 0;
        bool operator==(const Texels&) const = default;
    };
    Texels readableTexels(double srcStart, double srcLength, std::int64_t limit) const;

    bool operator==(const AxisMapping&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AxisMapping& mapping);

}  // namespace zoriva
