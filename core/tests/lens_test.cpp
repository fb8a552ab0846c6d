/*
 * Drives `lens::Tracker`, which picks the part of a display shown in a box, through its Auto,
 * Window, Zoom and Off modes, and checks `frame_window` on its own. The tracker keeps state across
 * calls, namely whether Auto is engaged, the last crop and the current display id, so several
 * tests feed a sequence of inputs into one tracker. Those tests check hysteresis, cursor following
 * and the reset that happens when the display changes or the frame is degenerate. `input` builds a
 * LensInput on display "A" with no window or cursor and no shaping to the box.
 */
#include "zoriva/core/lens.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "rect_near.hpp"

namespace zoriva::core::lens {
namespace {

using geometry::Point;
using geometry::Size;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

const Rect UHD_POINTS{0, 0, 2560, 1440};
const Rect FULL_HD{0, 0, 1920, 1080};
// The spotlight box of the Spotlight layout on a 1920 x 1080 canvas.
const Size SPOTLIGHT_BOX{1481.6, 1032};
// Auto's reach in that box: the largest crop still at the reading floor.
const Size REACH{1975.4666666666665, 1376};

// Both optionals start empty, so each test sets only the window or cursor it needs.
LensInput input(Lens lens, const Rect& frame = UHD_POINTS, Size box = SPOTLIGHT_BOX) {
    return {std::nullopt, std::nullopt, lens, "A", frame, box, false};
}

Lens zoom(double factor) {
    return {Lens::Mode::Zoom, factor};
}
const Lens AUTO{Lens::Mode::Auto, 1};
const Lens WINDOW{Lens::Mode::Window, 1};
const Lens OFF{Lens::Mode::Off, 1};

TEST(LensAuto, EngagesBelowTheReadingFloorAndCropsToTheReach) {
    // Density min(0.579, 0.717) = 0.579: below 0.75.
    Tracker tracker;
    // The reach is the box divided by the 0.75 floor: 1481.6 / 0.75 = 1975.47 and 1032 / 0.75 =
    // 1376. The crop is centred on the display, at x = 1280 - 987.7 and y = (1440 - 1376) / 2 =
    // 32.
    const Rect crop = tracker.frame(input(AUTO));
    EXPECT_TRUE(tracker.engaged);
    EXPECT_THAT(crop, RectNear((Rect{1280 - REACH.w / 2, 32, REACH.w, REACH.h}), EXACT));
    EXPECT_EQ(tracker.last_crop, crop);
}

TEST(LensAuto, LeavesAReadableDisplayWhole) {
    Tracker tracker;
    // Box over frame is above 1 on both axes here, so Auto stays disengaged and the whole display
    // is shown.
    EXPECT_EQ(tracker.frame(input(AUTO, {0, 0, 1440, 900})), (Rect{0, 0, 1440, 900}));
    EXPECT_FALSE(tracker.engaged);
}

TEST(LensAuto, EngagesBelowTheFloorAndReleasesOnlyAboveTheReleaseDensity) {
    struct Step {
        double density;
        bool engaged;
    };
    // Auto engages only strictly below 0.75 and, once engaged, releases only strictly above 0.8.
    // For example, 0.78 and 0.8 hold the engaged state while 0.76 does not engage it.
    const std::vector<Step> steps{{0.76, false}, {0.75, false}, {0.74, true}, {0.78, true},
                                  {0.8, true},   {0.81, false}, {0.76, false}};
    const Rect display{0, 0, 1000, 1000};
    Tracker tracker;
    for (const Step& step : steps) {
        const Rect crop =
            tracker.frame(input(AUTO, display, {step.density * 1000, step.density * 1000}));
        EXPECT_EQ(tracker.engaged, step.engaged) << "density " << step.density;
        if (!step.engaged) {
            EXPECT_EQ(crop, display) << "density " << step.density;
        }
    }
}

TEST(LensAuto, FramesAWindowThatFitsTheReachElseFollowsTheCursor) {
    Tracker tracker;
    LensInput fits = input(AUTO);
    fits.window = Rect{100, 100, 1200, 800};
    fits.cursor = Point{2500, 1400};
    // The window padded by 12 on each side is 1224 x 824, which fits inside the reach, so it is
    // framed as is and the cursor is ignored. Framing a window leaves `last_crop` empty.
    EXPECT_THAT(tracker.frame(fits), RectNear((Rect{88, 88, 1224, 824}), EXACT));
    EXPECT_EQ(tracker.last_crop, std::nullopt);

    LensInput too_big = fits;
    too_big.window = Rect{100, 20, 2400, 1400};
    // A 2400-wide window exceeds the reach, so the crop follows the cursor at (2500, 1400) and is
    // clamped into the display's bottom-right corner.
    EXPECT_THAT(tracker.frame(too_big),
                RectNear((Rect{2560 - REACH.w, 1440 - REACH.h, REACH.w, REACH.h}), EXACT));
}

TEST(LensAuto, InDeskTheCropTakesTheBoxAspect) {
    Tracker tracker;
    LensInput lifted = input(AUTO, UHD_POINTS, {1452.8, 1032});
    lifted.shape_to_box = true;
    const Rect crop = tracker.frame(lifted);
    // The reach height stays 1376. The width follows the box aspect, 1376 x 1452.8 / 1032 =
    // 1937.07, centred at 1280 - 968.53 = 311.47.
    EXPECT_THAT(crop, RectNear((Rect{311.4666666666667, 32, 1937.0666666666666, 1376}), EXACT));
    EXPECT_NEAR(crop.w / crop.h, 1452.8 / 1032, EXACT);
}

TEST(LensWindow, FramesTheWindowWithAtLeastTheSmallestRegion) {
    struct Case {
        Rect window;
        Rect expected;
    };
    // Windows are padded to at least 200 x 200. For the first, the centre is (1050, 540), giving
    // 950..1150 and 440..640. For the third, only 1800..1920 x 1000..1080 is on the display,
    // centred at (1860, 1040), and the 200 region is clamped to end at the display edge.
    const Case cases[] = {
        {{1000, 500, 100, 80}, {950, 440, 200, 200}},     // centred on the window
        {{0, 0, 100, 80}, {0, 0, 200, 200}},              // clamped inside the display
        {{1800, 1000, 200, 200}, {1720, 880, 200, 200}},  // only its part on the display counts
        {{-50, -50, 300, 300}, {0, 0, 262, 262}},         // padded only inside the display
    };
    for (const Case& c : cases) {
        Tracker tracker;
        LensInput in = input(WINDOW, FULL_HD);
        in.window = c.window;
        EXPECT_THAT(tracker.frame(in), RectNear(c.expected, EXACT)) << c.window;
    }
}

TEST(LensWindow, ShowsTheWholeDisplayWithoutAUsableWindow) {
    // No window, one fully off the display, or one with a NaN, infinite or zero field all fall
    // back to the full frame.
    const std::vector<std::optional<Rect>> windows{std::nullopt, Rect{3000, 0, 100, 100},
                                                   Rect{NaN, 0, 100, 100}, Rect{0, 0, INF, 100},
                                                   Rect{0, 0, 0, 100}};
    for (const auto& window : windows) {
        Tracker tracker;
        LensInput in = input(WINDOW, FULL_HD);
        in.window = window;
        EXPECT_EQ(tracker.frame(in), FULL_HD);
    }
}

TEST(FrameWindow, PadsLessWhenThePaddingWouldOverflowTheReach) {
    // Padding would make the window 1984 wide, more than the reach of 1975.47, so the width is
    // capped at the reach and stays centred on the window. The height gets the full pad: 800 + 24
    // = 824.
    const Rect framed = frame_window({100, 100, 1960, 800}, UHD_POINTS, REACH, std::nullopt);
    EXPECT_NEAR(framed.w, REACH.w, EXACT);
    EXPECT_NEAR(framed.x, 100 - (REACH.w - 1960) / 2, EXACT);
    EXPECT_NEAR(framed.h, 824, EXACT);
}

TEST(FrameWindow, GrowsToTheBoxAspectButNeverShrinks) {
    // A tall window in a 2:1 box widens to 800 x 400 around its centre.
    EXPECT_THAT(frame_window({1000, 500, 176, 376}, UHD_POINTS, std::nullopt, 2.0),
                RectNear((Rect{688, 488, 800, 400}), EXACT));
    // A wide region keeps its width and gains height.
    EXPECT_THAT(frame_window({1000, 500, 376, 176}, UHD_POINTS, std::nullopt, 0.5),
                RectNear((Rect{988, 188, 400, 800}), EXACT));
}

TEST(LensZoom, CropsByTheClampedFactorAroundTheCursor) {
    struct Case {
        double factor;
        Size expected;
    };
    // The factor is clamped to 1..8, so 12 acts as 8 and gives 1920/8 x 1080/8. Values at or below
    // 1, NaN and INF show the whole display.
    const Case cases[] = {{4, {480, 270}},     {12, {240, 135}},   {8, {240, 135}},
                          {1.5, {1280, 720}},  {1, {1920, 1080}},  {0.5, {1920, 1080}},
                          {NaN, {1920, 1080}}, {INF, {1920, 1080}}};
    for (const Case& c : cases) {
        Tracker tracker;
        LensInput in = input(zoom(c.factor), FULL_HD);
        in.cursor = Point{960, 540};
        const Rect crop = tracker.frame(in);
        EXPECT_THAT(crop, RectNear((Rect{960 - c.expected.w / 2, 540 - c.expected.h / 2,
                                         c.expected.w, c.expected.h}),
                                   EXACT))
            << "factor " << c.factor;
    }
}

TEST(LensZoom, TheCropMovesOnlyWhenTheCursorLeavesItsInnerSixtyPercent) {
    struct Step {
        Point cursor;
        Rect expected;
    };
    // The 480-wide crop at 720 has its inner 60 % between 816 and 1104. A cursor at 1150 drags the
    // crop until it sits at 80 %: x = 1150 - 0.8 x 480 = 766. At (700, 380) it sits at 20 %: x =
    // 700 - 96 = 604 and y = 380 - 54 = 326.
    const std::vector<Step> steps{
        {{960, 540}, {720, 405, 480, 270}},     // first crop centred on the cursor
        {{1000, 560}, {720, 405, 480, 270}},    // inside the inner 60 %: no move
        {{1150, 540}, {766, 405, 480, 270}},    // dragged just enough: the cursor sits at 80 %
        {{700, 380}, {604, 326, 480, 270}},     // and back at 20 %
        {{1920, 1080}, {1440, 810, 480, 270}},  // stops at the display's edge
        {{5000, -5000}, {1440, 0, 480, 270}},   // a cursor off the display counts at its edge
    };
    Tracker tracker;
    for (const Step& step : steps) {
        LensInput in = input(zoom(4), FULL_HD);
        in.cursor = step.cursor;
        EXPECT_THAT(tracker.frame(in), RectNear(step.expected, EXACT)) << step.cursor;
    }
}

TEST(LensZoom, WithoutACursorFollowsTheWindowCentreElseStays) {
    Tracker tracker;
    LensInput in = input(zoom(4), FULL_HD);
    // With no cursor the first crop centres on the display. A NaN cursor is skipped and the crop
    // stays. The window centre (1600, 100) then drags it like a cursor, to 1600 - 384 = 1216 and
    // 100 - 54 = 46.
    EXPECT_THAT(tracker.frame(in), RectNear((Rect{720, 405, 480, 270}), EXACT));
    in.cursor = Point{NaN, 100};  // ignored
    EXPECT_THAT(tracker.frame(in), RectNear((Rect{720, 405, 480, 270}), EXACT));
    in.window = Rect{1400, 0, 400, 200};  // centre (1600, 100)
    EXPECT_THAT(tracker.frame(in), RectNear((Rect{1216, 46, 480, 270}), EXACT));
}

TEST(LensTracker, ANewDisplayStartsAfreshCentredOnTheFocus) {
    Tracker tracker;
    LensInput in = input(zoom(4), FULL_HD);
    in.cursor = Point{960, 540};
    tracker.frame(in);
    in.cursor = Point{1150, 540};
    in.display = "B";
    // On a new display the crop does not continue from the old one: it restarts centred on the
    // cursor, 1150 - 240 = 910.
    EXPECT_THAT(tracker.frame(in), RectNear((Rect{910, 405, 480, 270}), EXACT));
    EXPECT_EQ(tracker.display, "B");

    tracker.frame(input(AUTO));
    EXPECT_TRUE(tracker.engaged);
    // Density here is min(2000/2560, 1200/1440) = 0.78. The new display drops the engaged state
    // instead of letting hysteresis hold it.
    LensInput back = input(AUTO, UHD_POINTS, {2000, 1200});  // density 0.78: would hold if engaged
    back.display = "B";
    tracker.frame(back);
    EXPECT_FALSE(tracker.engaged);
}

TEST(LensTracker, OffAndADegenerateFrameShowTheWholeDisplayAndForget) {
    Tracker tracker;
    tracker.frame(input(AUTO));
    // Off returns the frame itself and clears `last_crop`.
    EXPECT_EQ(tracker.frame(input(OFF)), UHD_POINTS);
    EXPECT_EQ(tracker.last_crop, std::nullopt);

    tracker.frame(input(AUTO));
    const Rect degenerate{0, 0, 0, 1440};
    EXPECT_EQ(tracker.frame(input(AUTO, degenerate)), degenerate);
    // A zero-width frame is returned as it is and resets the tracker to its default state.
    EXPECT_EQ(tracker, Tracker{});
}

TEST(LensTracker, DegenerateBoxesNeverYieldNaN) {
    // Each mode runs against zero, NaN, infinite and negative boxes, with and without shaping to
    // the box.
    const std::vector<Size> boxes{{0, 0}, {NaN, 1032}, {INF, INF}, {-10, 100}};
    for (const Lens& lens : {AUTO, WINDOW, zoom(3)}) {
        for (const Size& box : boxes) {
            for (const bool shaped : {false, true}) {
                Tracker tracker;
                LensInput in = input(lens, UHD_POINTS, box);
                in.shape_to_box = shaped;
                in.window = Rect{100, 100, 300, 200};
                EXPECT_THAT(tracker.frame(in), IsFiniteRect()) << in;
            }
        }
    }
}

}  // namespace
}  // namespace zoriva::core::lens
