/*
 * Renders known patterns through the compositor into a GlSurface and checks three things about
 * readPixels. At a smaller size it returns the area mean each output pixel covers. An uneven
 * reduction keeps solid regions exact and the right way up. A zero or negative size yields no
 * bytes. Each test builds its source with surfaceOf, draws it one to one onto an opaque black
 * canvas, and reads it back through the scaled helper.
 */
#include <gtest/gtest.h>

#include "ImageFixture.hpp"

namespace zoriva::testing {
namespace {

// Columns repeat white, black, black, black: a plain bilinear 4:1 reduction
// samples between two black columns and loses the white one; an area mean
// keeps a quarter of it.
std::shared_ptr<GlSurface> stripes(GlCompositor& compositor, std::int64_t width, std::int64_t height) {
    // Only x matters, so every row is identical and each expected value depends on the column
    // alone.
    const auto source = surfaceOf(width, height, [](std::int64_t x, std::int64_t) -> std::array<std::uint8_t, 4> {
        const std::uint8_t level = x % 4 == 0 ? 255 : 0;
        return {level, level, level, 255};
    });
    auto picture = compositor.renderAndWait(
        {.canvas = {width, height}, .background = opaqueBlack, .tiles = {surfaceTile(source, {0, 0, double(width), double(height)})}});
    // Null when the compositor's result is not a GlSurface; callers assert on it before
    // dereferencing.
    return std::dynamic_pointer_cast<GlSurface>(picture);
}

// Wraps the BGRA bytes readPixels returns at the requested size; their count is checked by the
// callers, not here.
Image scaled(const GlSurface& picture, PixelSize size) { return {size.width, size.height, picture.readPixels(size)}; }

TEST_F(ImageTest, ASmallerReadIsTheMeanOfTheAreaEachPixelCovers) {
    const auto picture = stripes(*compositor, 64, 32);
    ASSERT_TRUE(picture);
    struct Case {
        PixelSize size;
        std::function<int(std::int64_t x)> level;  // of column x
    };
    // Worked means: at 32x16 each pixel covers two columns, and the even pairs hold one white, so
    // (255+0)/2 = 127.5 rounds to 128 while odd pairs stay 0. At 16x8, 16x32 and 4x2 each pixel
    // covers 4, 4 and 16 columns, a quarter of them white, so 255/4 = 63.75 rounds to 64.
    const Case cases[] = {
        {{64, 32}, [](std::int64_t x) { return x % 4 == 0 ? 255 : 0; }},  // the picture itself
        {{32, 16}, [](std::int64_t x) { return x % 2 == 0 ? 128 : 0; }},
        {{16, 8}, [](std::int64_t) { return 64; }},
        {{16, 32}, [](std::int64_t) { return 64; }},  // one axis only
        {{4, 2}, [](std::int64_t) { return 64; }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.size.description());
        const Image actual = scaled(*picture, each.size);
        // Checked first because matches and expected.at index the bytes by width and height.
        ASSERT_EQ(actual.bgra.size(), std::size_t(each.size.width * each.size.height * 4));
        // Alpha stays 255 from the fill; only the three colour channels get the level.
        Image expected = Image::filled(each.size.width, each.size.height, {0, 0, 0, 255});
        for (std::int64_t y = 0; y < expected.height; ++y) {
            for (std::int64_t x = 0; x < expected.width; ++x) {
                const auto level = std::uint8_t(each.level(x));
                std::fill_n(expected.at(x, y), 3, level);
            }
        }
        // Tolerance 1 absorbs the rounding of 127.5 and 63.75.
        EXPECT_TRUE(matches(actual, expected, 1, testName() + "-" + each.size.description()));
    }
}

// A size between two halvings: solid areas keep their colour exactly and the
// top row stays on top.
TEST_F(ImageTest, AnUnevenReductionKeepsSolidAreasAndTheirPlace) {
    // Pixels are BGRA, the top 50 rows one colour and the bottom 50 another.
    const auto source = surfaceOf(200, 100, [](std::int64_t, std::int64_t y) -> std::array<std::uint8_t, 4> {
        return y < 50 ? std::array<std::uint8_t, 4>{200, 40, 10, 255} : std::array<std::uint8_t, 4>{5, 180, 90, 255};
    });
    const auto picture = std::dynamic_pointer_cast<GlSurface>(compositor->renderAndWait(
        {.canvas = {200, 100}, .background = opaqueBlack, .tiles = {surfaceTile(source, {0, 0, 200, 100})}}));
    ASSERT_TRUE(picture);
    const Image actual = scaled(*picture, {70, 30});
    ASSERT_EQ(actual.bgra.size(), std::size_t(70 * 30 * 4));
    // At 70x30 each output row covers 100/30, about 3.33 source rows: row 0 spans rows 0 to 3.33
    // and row 29 spans 96.67 to 100, so each lies wholly in one colour and must match exactly,
    // alpha included.
    for (std::int64_t x = 0; x < 70; ++x) {
        EXPECT_EQ(std::vector<std::uint8_t>(actual.at(x, 0), actual.at(x, 0) + 4), (std::vector<std::uint8_t>{200, 40, 10, 255}));
        EXPECT_EQ(std::vector<std::uint8_t>(actual.at(x, 29), actual.at(x, 29) + 4), (std::vector<std::uint8_t>{5, 180, 90, 255}));
    }
}

TEST_F(ImageTest, AnEmptySizeReadsNothing) {
    const auto picture = stripes(*compositor, 16, 8);
    ASSERT_TRUE(picture);
    // A zero width and a negative height both give an empty vector rather than a failure.
    EXPECT_TRUE(picture->readPixels(PixelSize{0, 8}).empty());
    EXPECT_TRUE(picture->readPixels(PixelSize{16, -1}).empty());
}

}  // namespace
}  // namespace zoriva::testing
