/*
 * Tests FreeTypeRasterizer on many fronts: face metrics per weight, advance from measuring versus
 * rasterising, linear scaling, tracking, monospaced widths, ink per weight, mask geometry against
 * textMaskLayout, subpixel placement, refusals, malformed input and purging. The fixture's
 * rasterise keeps the last mask. TearDown writes that mask as a PNG only when the test failed.
 * inkOf and inkedRuns reduce masks to bounding boxes, coverage totals and per-column runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>

#include "CoveragePng.hpp"
#include "zoriva/render/FreeTypeRasterizer.hpp"
#include "zoriva/render/TextMaskLayout.hpp"

namespace zoriva {
namespace {

using Weight = TextStyle::Weight;
using Family = TextStyle::Family;

// Tracking is in thousandths of the font size per gap between glyphs, as the tracking test
// computes it.
TextStyle proportional(double pixels, Weight weight = Weight::regular, std::int64_t tracking = 0) {
    return TextStyle::ofSize(pixels, weight, Family::proportional, tracking);
}

TextStyle monospaced(double pixels, std::int64_t tracking = 0) {
    return TextStyle::ofSize(pixels, Weight::regular, Family::monospaced, tracking);
}

// The rows and columns that hold any ink.
struct Ink {
    // On a mask with no ink, left and top stay at width and height, so left > right marks
    // emptiness.
    std::int64_t left = -1, top = -1, right = -1, bottom = -1;  // inclusive
    std::int64_t total = 0;
    bool partial = false;  // some pixel is neither empty nor full
    bool full = false;
};

Ink inkOf(const TextMask& mask) {
    Ink ink;
    // Starting past the last column and row lets the first inked pixel's min replace them.
    ink.left = mask.width;
    ink.top = mask.height;
    for (std::int64_t y = 0; y < mask.height; ++y) {
        for (std::int64_t x = 0; x < mask.width; ++x) {
            const int value = mask.at(x, y);
            if (value == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            // Sums raw coverage, so 255 is one fully inked pixel's worth.
            ink.total += value;
            ink.partial = ink.partial || value < 255;
            ink.full = ink.full || value == 255;
        }
    }
    return ink;
}

class FreeTypeRasterizerTest : public ::testing::Test {
protected:
    // Leaves the mask where a person can look at it when the test failed.
    void TearDown() override {
        // Writes only when something failed and a mask was actually produced.
        if (!HasFailure() || !m_last) return;
        const auto path = testing::imageFolder() / "mask.png";
        if (testing::writeGreyPng(path, *m_last)) std::cerr << "Mask written to " << path << '\n';
    }

    RasterisedText rasterise(std::string_view text, const TextStyle& style) {
        auto result = rasterizer.rasterise(text, style);
        if (!result) {
            ADD_FAILURE() << "no mask for \"" << text << "\" in " << style;
            // An empty result lets the test go on; the failure is already recorded.
            return {};
        }
        // Kept for TearDown to write out if the test later fails.
        m_last = result->mask;
        return *result;
    }

    FreeTypeRasterizer rasterizer;

private:
    std::optional<TextMask> m_last;
};

// Inter's own tables: 2816 units per em, cap height 2048, x-height 1536,
// ascender 2728, descender -680.
TEST_F(FreeTypeRasterizerTest, ProportionalTextIsSetInInter) {
    for (const Weight weight : {Weight::regular, Weight::medium, Weight::semibold}) {
        const auto metrics = rasterise("Hx", proportional(100, weight)).metrics;
        // At 100 pixels, the cap height is 100 × 2048 / 2816 ≈ 72.73 for every weight.
        EXPECT_NEAR(metrics.capHeight, 100.0 * 2048 / 2816, 0.05) << weight;
        EXPECT_NEAR(metrics.xHeight, 100.0 * 1536 / 2816, 0.05) << weight;
        EXPECT_NEAR(metrics.ascent, 100.0 * 2728 / 2816, 0.05) << weight;
        EXPECT_NEAR(metrics.descent, 100.0 * 680 / 2816, 0.05) << weight;
    }
}

TEST_F(FreeTypeRasterizerTest, AdvanceIsTheSameMeasuredOrRasterised) {
    for (const auto& style : {proportional(26), proportional(22.25, Weight::medium), monospaced(26, 77)}) {
        const auto measured = rasterizer.advance("Ready  \u00B7  AB12", style);
        ASSERT_TRUE(measured);
        // Exact equality: both paths must lay the string out identically, middle dot and double
        // spaces included.
        EXPECT_EQ(*measured, rasterise("Ready  \u00B7  AB12", style).metrics.advance) << style;
    }
}

// Unhinted outlines: the width grows in proportion to the size.
TEST_F(FreeTypeRasterizerTest, AdvanceScalesWithTheSize) {
    const double perPixel = *rasterizer.advance("Zoriva", proportional(100, Weight::semibold)) / 100;
    for (const double size : {10.0, 17.0, 22.25, 64.0, 128.0}) {
        const auto advance = rasterizer.advance("Zoriva", proportional(size, Weight::semibold));
        ASSERT_TRUE(advance);
        // The expected width is the 100-pixel width scaled linearly, within 0.05 pixels.
        EXPECT_NEAR(*advance, perPixel * size, 0.05) << size;
    }
}

struct TrackingCase {
    std::string text;
    std::int64_t glyphs;
    double size;
    std::int64_t tracking;
};

TEST_F(FreeTypeRasterizerTest, TrackingSpacesGlyphsButNotAfterTheLast) {
    const TrackingCase cases[] = {
        {"AB12", 4, 26, 77}, {"AB12", 4, 26, -50}, {"A", 1, 26, 77}, {"Stage code", 10, 40, 120}};
    for (const TrackingCase& c : cases) {
        const double plain = *rasterizer.advance(c.text, monospaced(c.size));
        const double tracked = *rasterizer.advance(c.text, monospaced(c.size, c.tracking));
        // Each of the glyphs − 1 gaps grows by size × tracking / 1000: "AB12" at 26 with 77 adds 3
        // × 26 × 0.077 = 6.006, and "A" adds nothing.
        EXPECT_NEAR(tracked - plain, double(c.glyphs - 1) * c.size * double(c.tracking) / 1000, 1e-9)
            << c.text << " tracking " << c.tracking;
    }
}

TEST_F(FreeTypeRasterizerTest, MonospacedCharactersShareOneWidth) {
    const auto narrow = rasterizer.advance("iiii", monospaced(20));
    const auto wide = rasterizer.advance("WWWW", monospaced(20));
    ASSERT_TRUE(narrow && wide);
    EXPECT_EQ(*narrow, *wide);
    // The contrast case shows the same strings do differ when proportional.
    EXPECT_LT(*rasterizer.advance("iiii", proportional(20)), *rasterizer.advance("WWWW", proportional(20)));
}

TEST_F(FreeTypeRasterizerTest, HeavierWeightsCarryMoreInk) {
    const auto regular = inkOf(rasterise("Hamburg", proportional(40, Weight::regular)).mask);
    const auto medium = inkOf(rasterise("Hamburg", proportional(40, Weight::medium)).mask);
    const auto semibold = inkOf(rasterise("Hamburg", proportional(40, Weight::semibold)).mask);
    // Each heavier weight must carry at least 10% more total coverage.
    EXPECT_LT(regular.total * 1.1, medium.total);
    EXPECT_LT(medium.total * 1.1, semibold.total);
}

// "H" has no overshoot and no descender: its ink stands on the baseline and
// reaches the cap height, within the antialiasing of one pixel.
TEST_F(FreeTypeRasterizerTest, MaskHoldsTheLineWhereTheEntrySaysIt) {
    for (const double size : {13.0, 26.0, 100.0}) {
        const auto text = rasterise("H", proportional(size));
        // The layout the rasteriser is expected to have used for these metrics.
        const auto layout = textMaskLayout(size, text.metrics.advance, text.metrics.ascent,
                                           text.metrics.descent);
        ASSERT_TRUE(layout);
        EXPECT_EQ(text.mask.width, layout->width);
        EXPECT_EQ(text.mask.height, layout->height);
        EXPECT_EQ(text.originX, layout->pad);
        EXPECT_EQ(text.baseline, layout->baseline);
        ASSERT_EQ(text.mask.coverage.size(), std::size_t(text.mask.width * text.mask.height));

        const Ink ink = inkOf(text.mask);
        // Ink ends on the row just above the baseline: with baseline 20, the last inked row is 19.
        EXPECT_EQ(ink.bottom, std::int64_t(text.baseline) - 1) << size;
        EXPECT_NEAR(double(ink.top), text.baseline - text.metrics.capHeight, 1) << size;
        EXPECT_GE(double(ink.left), text.originX) << size;
        EXPECT_LE(double(ink.right), text.originX + text.metrics.advance) << size;
        EXPECT_TRUE(ink.partial) << "antialiased edges at " << size;
    }
    // At 100 pixels the stems are several pixels wide and fully covered.
    EXPECT_TRUE(inkOf(rasterise("H", proportional(100)).mask).full);
}

// Each column's total coverage, split into runs of inked columns.
std::vector<std::vector<std::int64_t>> inkedRuns(const TextMask& mask) {
    // Columns with no ink end a run, so each glyph separated by blank columns gives one run of
    // column sums.
    std::vector<std::vector<std::int64_t>> runs;
    bool inRun = false;
    for (std::int64_t x = 0; x < mask.width; ++x) {
        std::int64_t sum = 0;
        for (std::int64_t y = 0; y < mask.height; ++y) sum += mask.at(x, y);
        if (sum == 0) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.emplace_back();
        runs.back().push_back(sum);
        inRun = true;
    }
    return runs;
}

// Pen positions keep their fractions: the same glyph at different phases
// covers its columns differently, but always carries the same ink.
TEST_F(FreeTypeRasterizerTest, GlyphsKeepTheirSubpixelPositions) {
    // The spaces leave blank columns, so six separate "l" runs are expected.
    const auto runs = inkedRuns(rasterise("l l l l l l", proportional(13)).mask);
    ASSERT_EQ(runs.size(), 6u);
    std::set<std::vector<std::int64_t>> shapes(runs.begin(), runs.end());
    // More than one distinct column profile shows the pens sat at different fractions.
    EXPECT_GT(shapes.size(), 1u);
    const auto total = [](const std::vector<std::int64_t>& run) {
        return std::accumulate(run.begin(), run.end(), std::int64_t{0});
    };
    // Totals may differ by up to two fully inked pixels' worth, 2 × 255.
    for (const auto& run : runs) EXPECT_NEAR(double(total(run)), double(total(runs[0])), 2 * 255.0);
}

struct RefusedCase {
    const char* name;
    std::string text;
    TextStyle style;
};

// Each RefusedCase's name becomes the generated test's name.
class FreeTypeRasterizerRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FreeTypeRasterizerRefuses, TextWithoutAUsableMask) {
    FreeTypeRasterizer rasterizer;
    EXPECT_FALSE(rasterizer.rasterise(GetParam().text, GetParam().style));
}

// An empty string and a zero-width space have nothing to draw; 48 "W" at 400 pixels and an "A" at
// 2000 pixels exceed the width and height limits their names give.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeTypeRasterizerRefuses,
    ::testing::Values(RefusedCase{"Empty", "", proportional(20)},
                      RefusedCase{"ZeroWidth", "\u200B", proportional(20)},
                      RefusedCase{"WiderThan8192", std::string(48, 'W'), proportional(400)},
                      RefusedCase{"TallerThan2048", "A", proportional(2000)}),
    [](const auto& info) { return info.param.name; });

// Broken UTF-8, a NUL, emoji the font lacks and right-to-left text all come
// out as some glyphs (the replacement or missing-glyph box at worst).
TEST_F(FreeTypeRasterizerTest, MalformedTextIsStillDrawn) {
    // Invalid lead bytes, an embedded NUL kept by the explicit length 3, a truncated three-byte
    // sequence, and an emoji followed by right-to-left letters.
    const std::string texts[] = {"\xFF\xFE", std::string("A\0B", 3), "\xE2\x80",
                                 "\U0001F600 \u05D0\u05D1"};
    for (const std::string& text : texts) EXPECT_GT(inkOf(rasterise(text, proportional(20)).mask).total, 0);
}

TEST_F(FreeTypeRasterizerTest, PurgedFontsLoadAgain) {
    const auto before = rasterise("Desk", proportional(20, Weight::medium));
    rasterizer.purge();
    const auto after = rasterise("Desk", proportional(20, Weight::medium));
    // Compares whole results, masks and metrics, before and after the fonts are dropped.
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace zoriva
