// Captured frames as plain images for exact checks, expectations painted
// independently of the capture, and PNGs of a mismatch for a person to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zoriva/capture/CapturedFrame.hpp"
#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva::testing {

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels{};  // 0xRRGGBB, row by row

    static Image filled(std::int32_t width, std::int32_t height, std::uint32_t colour);
    // The frame's BGRA bytes, alpha dropped; empty when the frame has no CPU pixels.
    static Image of(const CapturedFrame& frame);

    std::uint32_t at(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * width + x]; }
    void fill(const PixelRect& rect, std::uint32_t colour);
    // How many pixels hold `colour`.
    std::size_t count(std::uint32_t colour) const;
};

// The largest difference of one channel between the two images at any
// pixel; 255 when their sizes differ.
int largestDifference(const Image& actual, const Image& expected);

// Writes NAME-actual.png, NAME-expected.png and NAME-difference.png into the
// test's working directory; returns where they went.
std::string writeComparison(const std::string& name, const Image& actual, const Image& expected);
void writePng(const std::string& path, const Image& image);

}  // namespace zoriva::testing
