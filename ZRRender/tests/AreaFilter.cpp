/*
 * Computes reference reductions on the CPU. For every destination pixel, footprint lists the
 * source rows and the source columns it covers, each with a fractional weight, and areaReduce sums
 * the products of a row weight and a column weight over the three colour channels. Averaging works
 * either on the stored values or on sRGB-decoded ones; decoded sums are encoded again before
 * rounding to eight bits.
 */
#include "AreaFilter.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva::testing {

namespace {

struct Weight {
    std::int64_t texel;
    double weight;
};

// The texels under destination pixel i of n when `length` texels map onto n pixels.
std::vector<Weight> footprint(std::int64_t i, std::int64_t n, std::int64_t length) {
    // Example: 5 texels onto 2 pixels gives ratio 2.5. Pixel 1 spans [2.5, 5), so texel 2 gets 0.5
    // / 2.5 = 0.2 and texels 3 and 4 get 0.4 each, summing to 1.
    const double ratio = double(length) / double(n);
    const double lo = double(i) * ratio, hi = double(i + 1) * ratio;
    std::vector<Weight> weights;
    // The bound on length keeps floating-point drift in hi from reading past the last texel.
    for (auto t = std::int64_t(std::floor(lo)); double(t) < hi && t < length; ++t) {
        const double covered = std::min(double(t + 1), hi) - std::max(double(t), lo);
        if (covered > 0) weights.push_back({t, covered / ratio});
    }
    return weights;
}

}  // namespace

double srgbDecode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double srgbEncode(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c < 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

Image areaReduce(const Image& source, std::int64_t width, std::int64_t height, AverageIn space) {
    // Only channels 0 to 2 are written below, so alpha keeps the 255 set here.
    Image out = Image::filled(width, height, {0, 0, 0, 255});
    for (std::int64_t y = 0; y < height; ++y) {
        const auto wy = footprint(y, height, source.height);
        for (std::int64_t x = 0; x < width; ++x) {
            const auto wx = footprint(x, width, source.width);
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (const Weight& v : wy) {
                    for (const Weight& h : wx) {
                        const double value = source.at(h.texel, v.texel)[c] / 255.0;
                        sum += h.weight * v.weight * (space == AverageIn::encoded ? value : srgbDecode(value));
                    }
                }
                const double encoded = space == AverageIn::encoded ? sum : srgbEncode(sum);
                out.at(x, y)[c] = std::uint8_t(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
            }
        }
    }
    return out;
}

}  // namespace zoriva::testing
