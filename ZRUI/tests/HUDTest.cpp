/*
 * Tests where the HUD panel goes and how it fades. HUDPlacement resolves a saved top-left against
 * the current screens, clamps it, and reads and writes it as text in settings. HUDPositionMemory
 * saves only moves made outside its own placing. HUDFade dims the panel to 0.35 four seconds after
 * the pointer leaves, driven by a manual scheduler.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/ui/HUDFade.hpp"
#include "zoriva/ui/HUDPlacement.hpp"
#include "zoriva/ui/HUDPositionMemory.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

const Size panel{400, 120};
const Rect mainScreen{0, 25, 1920, 1055};  // below a top panel
const Rect rightScreen{1920, 0, 2560, 1440};

TEST(HUDPlacement, ResolvesASavedPointOrFallsBackToTheMainScreensBottomCentre) {
    const std::vector<Rect> both{mainScreen, rightScreen};
    // A saved point that overlaps a screen is clamped 8 points inside whichever screen shows most
    // of the panel, e.g. 4480 − 400 − 8 = 4072 on the right screen. A point overlapping no screen,
    // or only touching an edge, gives the default, whose x is (1920 − 400)/2 = 760.
    const struct {
        const char* what;
        std::optional<Point> saved;
        std::vector<Rect> screens;
        Point expected;
    } cases[] = {
        {"nothing saved", std::nullopt, both, {760, 888}},
        {"inside a screen", Point{2000, 300}, both, {2000, 300}},
        {"half off the right screen's right edge", Point{4300, 300}, both, {4072, 300}},
        {"half above the main screen", Point{100, -30}, both, {100, 33}},
        {"past the bottom-left corner", Point{-200, 1000}, both, {8, 952}},
        // Straddling two screens: the one showing more of the panel takes it.
        {"mostly on the right screen", Point{1800, 500}, both, {1928, 500}},
        {"mostly on the main screen", Point{1700, 500}, both, {1512, 500}},
        {"on a screen that was unplugged", Point{2000, 300}, {mainScreen}, {760, 888}},
        {"touching a screen's edge only", Point{1920 - 400, 1080}, {mainScreen}, {760, 888}},
        {"no screens at all", Point{100, 100}, {}, {760, 888}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HUDPlacement::resolve(c.saved, panel, c.screens, mainScreen), c.expected) << c.what;
    }
}

TEST(HUDPlacement, DefaultPositionIsRoundedToWholePoints) {
    // x = 0.5 + (1001 − 301)/2 = 350.5, which rounds to 351.
    EXPECT_EQ(HUDPlacement::resolve(std::nullopt, {301, 99}, {}, {0.5, 0, 1001, 700}), (Point{351, 529}));
}

TEST(HUDPlacement, ClampKeepsThePanelEightPointsInsideAndATooLargePanelsCornerOnScreen) {
    EXPECT_EQ(HUDPlacement::clamp({-50, -50}, panel, mainScreen), (Point{8, 33}));
    EXPECT_EQ(HUDPlacement::clamp({5000, 5000}, panel, mainScreen), (Point{1512, 952}));
    // A panel larger than the screen pins to the inset top-left (8, 25 + 8) rather than going
    // negative.
    EXPECT_EQ(HUDPlacement::clamp({300, 400}, {2000, 2000}, mainScreen), (Point{8, 33}));
}

TEST(HUDPlacement, SavedPointsRoundTripAndDamagedTextIsIgnored) {
    MemorySettingsStore settings;
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), std::nullopt);
    // The point is stored as "{x, y}" text under app.zoriva.hud.topLeft, and a point with a
    // fraction keeps it.
    HUDPlacement::saveTopLeft(settings, {1928.5, -40});
    EXPECT_EQ(settings.string("app.zoriva.hud.topLeft"), "{1928.5, -40}");
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), (Point{1928.5, -40}));

    // Reading accepts only that exact form with two finite numbers. A boolean stored under the key
    // also reads as nullopt.
    for (const char* damaged : {"", "{1, 2", "1, 2}", "{1 2}", "{x, 2}", "{1, 2} ", "{nan, 2}", "{inf, 2}",
                                "{1, 2, 3}"}) {
        settings.setString(HUDPlacement::topLeftKey, damaged);
        EXPECT_EQ(HUDPlacement::savedTopLeft(settings), std::nullopt) << damaged;
    }
    settings.setBoolean(HUDPlacement::topLeftKey, true);
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), std::nullopt);
}

TEST(HUDPositionMemory, OnlyThePresentersMovesAreSaved) {
    MemorySettingsStore settings;
    HUDPositionMemory memory(settings);
    // panelMoved returns whether it saved. Moves reported inside place, while isPlacing is true,
    // are not saved; later moves are.
    memory.place([&] {
        EXPECT_TRUE(memory.isPlacing());
        EXPECT_FALSE(memory.panelMoved({760, 888}));
    });
    EXPECT_FALSE(memory.isPlacing());
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), std::nullopt);

    EXPECT_TRUE(memory.panelMoved({100, 200}));
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), (Point{100, 200}));
}

// The scheduler's clock starts at 100, and opacities records each opacity the fade sets.
struct HUDFadeTest : ::testing::Test {
    ManualScheduler scheduler{100};
    std::vector<double> opacities;
    HUDFade fade{scheduler, [this](double opacity) { opacities.push_back(opacity); }};
};

// Leaving at 130 puts the fade at 134; the two advances land just before it and then exactly on
// it.
TEST_F(HUDFadeTest, FadesFourSecondsAfterThePointerLeaves) {
    fade.pointerEntered();
    scheduler.advance(30);
    EXPECT_EQ(fade.opacity(), 1);  // resting on the panel, it never fades
    fade.pointerExited();
    EXPECT_EQ(fade.state().lastContact, 130);
    scheduler.advance(3.999);
    EXPECT_EQ(fade.opacity(), 1);
    scheduler.advance(0.001);
    EXPECT_EQ(fade.opacity(), 0.35);
    EXPECT_FALSE(fade.isFadePending());
    EXPECT_THAT(opacities, ElementsAre(0.35));

    fade.pointerEntered();
    EXPECT_THAT(opacities, ElementsAre(0.35, 1));
}

TEST_F(HUDFadeTest, ThePointerReturningCancelsAPendingFade) {
    fade.pointerExited();
    scheduler.advance(2);
    fade.pointerEntered();
    EXPECT_FALSE(fade.isFadePending());
    scheduler.advance(10);
    EXPECT_EQ(fade.opacity(), 1);
    EXPECT_TRUE(opacities.empty());  // nothing changed, so nothing was set
}

// Leaving at 100 would fade at 104. panelMoved at 103 restarts the wait, so the fade comes at 107.
TEST_F(HUDFadeTest, MovingThePanelRestartsTheWaitAndAPastContactFadesAtOnce) {
    fade.pointerExited();
    scheduler.advance(3);
    fade.panelMoved();
    scheduler.advance(3);
    EXPECT_EQ(fade.opacity(), 1);
    scheduler.advance(1);
    EXPECT_EQ(fade.opacity(), 0.35);

    scheduler.advance(60);
    fade.scheduleFade();  // the last contact is long past: fade on the next turn
    scheduler.runPending();
    EXPECT_EQ(fade.opacity(), 0.35);
    EXPECT_THAT(opacities, ElementsAre(0.35));  // already faded: not set again
}

// The callback fails the test if it runs, so advancing the clock also checks that destruction
// removed the scheduled fade.
TEST(HUDFade, DestroyingItCancelsThePendingFade) {
    ManualScheduler scheduler;
    {
        HUDFade fade(scheduler, [](double) { FAIL() << "faded after destruction"; });
        fade.pointerExited();
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(10);
}

}  // namespace
}  // namespace zoriva
