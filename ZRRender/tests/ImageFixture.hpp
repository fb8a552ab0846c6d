// Renders frames on a real GL context (Mesa llvmpipe, no display needed),
// reads the pictures back, and compares them with expectations worked out
// independently on the CPU. On a mismatch it writes the actual, expected and
// difference images as PNGs under render-test-output/ in the working
// directory, named after the test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/render/GlContext.hpp"

namespace zoriva::testing {

inline constexpr RGBA opaqueBlack{0, 0, 0, 1};

// A tile showing all of `surface` at `dst`.
inline RenderTile surfaceTile(std::shared_ptr<Surface> surface, Rect dst) {
    return {.source = tileSource::Surface{std::move(surface)}, .srcRect = {0, 0, 1, 1}, .dstRect = dst};
}

// 8-bit BGRA pixels, rows top to bottom without padding.
struct Image {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> bgra{};

    static Image filled(std::int64_t width, std::int64_t height, std::array<std::uint8_t, 4> bgra);
    std::uint8_t* at(std::int64_t x, std::int64_t y) { return &bgra[std::size_t((y * width + x) * 4)]; }
    const std::uint8_t* at(std::int64_t x, std::int64_t y) const {
        return &bgra[std::size_t((y * width + x) * 4)];
    }
};

// A surfaceless context for the whole test program, with Mesa's on-disk
// shader cache off (a stale entry can pass for a successful compile).
std::shared_ptr<GlContext> testContext();

// A captured surface made from `image`.
std::shared_ptr<MemorySurface> surfaceFrom(const Image& image);
// A surface of the given size whose pixels come from `pixel(x, y)` as BGRA.
std::shared_ptr<MemorySurface> surfaceOf(std::int64_t width, std::int64_t height,
                                         const std::function<std::array<std::uint8_t, 4>(std::int64_t, std::int64_t)>& pixel);
// The picture's pixels; empty when `surface` is not a GlSurface.
Image readBack(const std::shared_ptr<Surface>& surface);

bool writePng(const std::string& path, const Image& image);
Image readPng(const std::string& path);

// Checks every channel of every pixel within `tolerance` levels; on a
// failure writes the three PNGs and reports the worst pixel.
::testing::AssertionResult matches(const Image& actual, const Image& expected, int tolerance,
                                   const std::string& name);

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string testName() const;
    std::shared_ptr<GlContext> context;
    std::unique_ptr<GlCompositor> compositor;
};

}  // namespace zoriva::testing
