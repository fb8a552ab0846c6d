/*
 * Checks the pure sizing helpers for the stage window: fitting a canvas's aspect into the space
 * available, choosing a default window size from the canvas and display scale, deriving a size
 * from a width, and centring a picture in a window with bars. Each test walks a table of cases and
 * prints its inputs on failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "zoriva/sinks/StageWindowGeometry.hpp"

namespace zoriva::StageWindowGeometry {
namespace {

TEST(StageWindowGeometry, AspectFit) {
    const struct {
        PixelSize canvas;
        Size available;
        Size expected;
    } cases[] = {
        {{1920, 1080}, {1000, 1000}, {1000, 563}},
        {{1920, 1080}, {3000, 900}, {1600, 900}},
        {{1920, 1080}, {1000.7, 400.5}, {711, 400}},  // rounding overshoots: refit on the whole height
        {{1080, 1920}, {1000, 1000}, {562, 999}},     // width floored, height rounded
        {{0, 1080}, {1000, 1000}, {0, 0}},
        {{1920, 1080}, {0, 1000}, {0, 0}},
        {{1920, 1080}, {1000, -1}, {0, 0}},
        {{1920, 1080}, {NAN, 1000}, {0, 0}},
    };
    // For 1920 × 1080 in 1000 × 1000 the width limits, and 1000 × 1080 / 1920 = 562.5 rounds to
    // 563. In the third case, 400 whole rows give 400 × 1920 / 1080 = 711.1, so 711. In the
    // portrait case, the floored width 562 gives 562 × 1920 / 1080 = 999.1, so 999.
    for (const auto& c : cases) {
        EXPECT_EQ(aspectFit(c.canvas, c.available), c.expected) << c.canvas << " in " << c.available;
    }
}

TEST(StageWindowGeometry, DefaultSize) {
    const struct {
        PixelSize canvas;
        double scale;
        Size available;
        Size expected;
    } cases[] = {
        {{1920, 1080}, 2, {1512, 944}, {960, 540}},     // native pixels fit in 92 %
        {{3840, 2160}, 1, {1440, 900}, {1152, 648}},    // fitted into 80 %
        {{1920, 1080}, 0, {1920, 1200}, {1536, 864}},   // scale 0 counts as 1; 1920 > 92 %
        {{1920, 1080}, -2, {3000, 2000}, {1920, 1080}},
        {{3840, 2160}, 1, {300, 300}, {320, 180}},      // never narrower than 320
    };
    // In the 80 % case, 3840 does not fit 92 % of 1440, so the canvas is fitted into 1152 × 720,
    // which its aspect turns into 1152 × 648.
    for (const auto& c : cases) {
        EXPECT_EQ(defaultSize(c.canvas, c.scale, c.available), c.expected)
            << c.canvas << " @" << c.scale << " in " << c.available;
    }
}

}  // namespace
}  // namespace zoriva::StageWindowGeometry

namespace zoriva::StageWindowGeometry {
namespace {

TEST(StageWindowGeometry, SizeForCanvasKeepsTheWidthAndFollowsTheAspect) {
    const struct {
        double width;
        PixelSize canvas;
        Size expected;
    } cases[] = {
        {1000, {1920, 1080}, {1000, 563}},
        {200, {1920, 1080}, {320, 180}},    // widened to the minimum
        {640.4, {1080, 1920}, {640, 1138}},  // both sides rounded
        {-5, {1600, 1000}, {320, 200}},
    };
    // Portrait 640.4 wide gives about 1138.5 rows, and −5 is widened to 320, with 320 / 1.6 = 200.
    for (const auto& c : cases) {
        EXPECT_EQ(sizeForCanvas(c.width, c.canvas), c.expected) << c.width << " for " << c.canvas;
    }
}

TEST(StageWindowGeometry, LetterboxCentresThePictureWithWholeOffsets) {
    const struct {
        PixelSize picture;
        PixelSize window;
        Rect expected;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}},
        {{160, 90}, {400, 300}, {0, 37, 400, 225}},   // bars above and below, offset rounded down
        {{160, 90}, {241, 90}, {40, 0, 160, 90}},     // bars left and right
        {{1920, 1080}, {0, 500}, {}},
        {{0, 0}, {640, 480}, {}},
    };
    // 160 × 90 in 400 × 300 scales by 2.5 to 400 × 225, and (300 − 225) / 2 = 37.5 gives a top
    // offset of 37. In 241 × 90 the picture stays 160 × 90, and (241 − 160) / 2 = 40.5 gives 40. A
    // zero size on either side gives an empty rect.
    for (const auto& c : cases) {
        EXPECT_EQ(letterbox(c.picture, c.window), c.expected) << c.picture << " in " << c.window;
    }
}

}  // namespace
}  // namespace zoriva::StageWindowGeometry
