#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/capture/CompositionPlan.hpp"
#include "zoriva/capture/DeskWindow.hpp"
#include "zoriva/capture/PixelRect.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

constexpr std::uint32_t ownPID = 4242;
const PixelRect display{100, 50, 400, 300};

DeskWindow window(std::uint32_t id, PixelRect bounds, const char* application = "editor",
                  std::optional<std::uint32_t> pid = 7) {
    return {id, bounds, pid, application ? std::optional<std::string>(application) : std::nullopt};
}

// Every pixel of `region` counted once: the pieces must be disjoint and cover exactly `expected`.
void expectCovers(const std::vector<PixelRect>& region, const std::vector<PixelRect>& expected) {
    std::int64_t overlap = 0;
    for (std::size_t a = 0; a < region.size(); ++a) {
        for (std::size_t b = a + 1; b < region.size(); ++b) {
            if (const auto shared = region[a].intersection(region[b])) overlap += shared->area();
        }
    }
    EXPECT_EQ(overlap, 0) << "pieces overlap";
    std::vector<PixelRect> outside = region;
    for (const PixelRect& piece : expected) outside = subtract(outside, piece);
    EXPECT_THAT(outside, IsEmpty()) << "pieces outside the expected area";
    EXPECT_EQ(area(region), area(expected));
}

TEST(PixelRectSubtract, LeavesTheDisjointRestAroundAHole) {
    struct Case {
        PixelRect piece;
        PixelRect hole;
        std::int64_t remaining;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 100 - 9},   // hole inside: four pieces
        {{0, 0, 10, 10}, {5, -5, 20, 20}, 50},     // covers the right half
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 100},      // touching edge: nothing taken
        {{0, 0, 10, 10}, {-1, -1, 12, 12}, 0},     // all of it
        {{0, 0, 10, 10}, {0, 0, 0, 0}, 100},       // empty hole
    };
    for (const Case& c : cases) {
        const auto rest = subtract({c.piece}, c.hole);
        EXPECT_EQ(area(rest), c.remaining) << c.piece << " - " << c.hole;
        for (const PixelRect& piece : rest) {
            EXPECT_FALSE(piece.intersection(c.hole)) << piece << " still overlaps " << c.hole;
            EXPECT_EQ(piece.intersection(c.piece), piece) << piece << " outside " << c.piece;
        }
    }
}

TEST(CaptureWindowRules, LeavesOutOwnProcessOwnClassAndExcludedApplications) {
    struct Case {
        DeskWindow window;
        std::set<std::string> excluded;
        bool leftOut;
    };
    const Case cases[] = {
        {window(1, {}, "Editor"), {}, false},
        {window(1, {}, "Editor", ownPID), {}, true},         // this process, whatever its class
        {window(1, {}, "zoriva"), {}, true},                 // the display host and every Zoriva window
        {window(1, {}, "  Zoriva\n"), {}, true},
        {window(1, {}, " Slack "), {"slack"}, true},          // case and blanks do not matter
        {window(1, {}, "Slacker"), {"slack"}, false},
        {window(1, {}, nullptr, std::nullopt), {"slack"}, false},  // nothing known: kept
        {window(1, {}, nullptr, ownPID), {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureWindowRules::isLeftOut(c.window, ownPID, c.excluded), c.leftOut) << c.window;
    }
}

TEST(CompositionPlan, NothingLeftOutMeansNothingToRepaint) {
    const auto plan = CompositionPlan::make({window(1, {100, 50, 200, 200}), window(2, {150, 100, 500, 500})},
                                            display, ownPID, {}, 1);
    EXPECT_EQ(plan, CompositionPlan{});
}

TEST(CompositionPlan, OwnWindowOnTopIsHiddenAndRepaintedFromTheWindowBeneath) {
    // An editor filling the display, Zoriva's HUD on top at (120, 80) size 50×40 on the screen.
    const auto plan = CompositionPlan::make(
        {window(1, {100, 50, 400, 300}), window(2, {120, 80, 50, 40}, "zoriva")}, display, ownPID, {}, 1);
    const PixelRect hud{19, 29, 52, 42};  // display-relative, grown by the margin
    expectCovers(plan.hidden, {hud});
    ASSERT_EQ(plan.repaints.size(), 1u);
    EXPECT_EQ(plan.repaints[0].window, 1u);
    EXPECT_EQ(plan.repaints[0].bounds, (PixelRect{0, 0, 400, 300}));
    expectCovers(plan.repaints[0].clip, {hud});
}

TEST(CompositionPlan, RepaintsStackBottomToTopEachClippedToItsVisiblePart) {
    // Two editors side by side overlapping, an excluded chat window spanning both, a kept
    // terminal above the chat covering part of it.
    const auto plan = CompositionPlan::make(
        {
            window(1, {100, 50, 250, 300}),
            window(2, {300, 50, 200, 300}),
            window(3, {200, 100, 200, 100}, "Chat"),
            window(4, {350, 150, 50, 50}, "term"),
        },
        display, ownPID, {"chat"}, 0);
    // Chat is at (100, 50) size 200×100 on the display; the terminal covers its bottom-right 50×50.
    expectCovers(plan.hidden, subtract({{100, 50, 200, 100}}, {250, 100, 50, 50}));
    ASSERT_EQ(plan.repaints.size(), 2u);
    EXPECT_EQ(plan.repaints[0].window, 1u);
    EXPECT_EQ(plan.repaints[1].window, 2u);
    // Editor 1 shows left of editor 2 (x < 200), editor 2 shows from x 200 on.
    expectCovers(plan.repaints[0].clip, {{100, 50, 100, 100}});
    expectCovers(plan.repaints[1].clip, subtract({{200, 50, 100, 100}}, {250, 100, 50, 50}));
}

TEST(CompositionPlan, LeftOutWindowsCoveredByKeptOnesOrOffTheDisplayHideNothing) {
    const auto plan = CompositionPlan::make(
        {
            window(1, {150, 100, 50, 50}, "zoriva"),   // beneath the editor
            window(2, {100, 50, 400, 300}),
            window(3, {600, 50, 100, 100}, "zoriva"),  // on another monitor
        },
        display, ownPID, {}, 1);
    EXPECT_THAT(plan.hidden, IsEmpty());
    EXPECT_THAT(plan.repaints, IsEmpty());
}

TEST(CompositionPlan, HiddenRegionIsClippedToTheDisplay) {
    const auto plan =
        CompositionPlan::make({window(1, {50, 0, 100, 100}, "zoriva")}, display, ownPID, {}, 1);
    // Covers screen x 50...150, y 0...100; on the display x 0...51, y 0...51 with the margin.
    expectCovers(plan.hidden, {{0, 0, 51, 51}});
    EXPECT_THAT(plan.repaints, IsEmpty());  // nothing kept beneath: the background shows
}

}  // namespace
}  // namespace zoriva
