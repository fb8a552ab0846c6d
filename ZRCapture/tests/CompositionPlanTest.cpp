#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/capture/CompositionPlan.hpp"
#include "zoriva/capture/DeskWindow.hpp"
#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t ownPID = 4242;
const PixelRect display{100, 50, 400, 300};

DeskWindow window(std::uint32_t id, PixelRect bounds, const char* application = "editor",
                  std::optional<std::uint32_t> pid = 7) {
    return {id, bounds, {{pid, application ? std::optional<std::string>(application) : std::nullopt}}};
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

DeskWindow holding(std::vector<WindowOwner> owners) { return {1, {}, std::move(owners)}; }

TEST(CaptureWindowRules, LeavesOutOwnProcessOwnClassExcludedApplicationsAndNotifications) {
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
        {holding({{11, "Dunst", true}}), {}, true},  // a notification, whoever shows it
        {holding({{std::nullopt, std::nullopt, true}}), {}, true},
        // A frame or container with owners of its own, holding windows of other clients.
        {holding({{7, "Openbox"}, {9, "Editor"}}), {}, false},
        {holding({{7, "Openbox"}, {9, "Editor"}, {std::nullopt, "zoriva"}}), {}, true},
        {holding({{7, "Openbox"}, {ownPID, "tool"}}), {}, true},
        {holding({{7, "Tabs"}, {9, "Editor"}, {10, "Chat"}}), {"chat"}, true},
        {holding({}), {"chat"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureWindowRules::isLeftOut(c.window, ownPID, c.excluded), c.leftOut) << c.window;
    }
}

std::vector<std::uint32_t> paintedWindows(const CompositionPlan& plan) {
    std::vector<std::uint32_t> ids;
    for (const auto& paint : plan.paints) ids.push_back(paint.window);
    return ids;
}

TEST(CompositionPlan, StackedWindowsArePaintedBottomToTopEachOnlyWhereItShows) {
    // An editor filling the display, a terminal over its top-left, a browser over both.
    const auto plan = CompositionPlan::make(
        {window(1, {100, 50, 400, 300}), window(2, {100, 50, 200, 200}), window(3, {200, 100, 200, 100})},
        display, ownPID, {});
    EXPECT_THAT(paintedWindows(plan), ElementsAre(1u, 2u, 3u));
    const PixelRect editor{0, 0, 400, 300}, terminal{0, 0, 200, 200}, browser{100, 50, 200, 100};
    expectCovers(plan.paints[0].clip, subtract(subtract({editor}, terminal), browser));
    expectCovers(plan.paints[1].clip, subtract({terminal}, browser));
    expectCovers(plan.paints[2].clip, {browser});
    EXPECT_THAT(plan.background, IsEmpty());
}

TEST(CompositionPlan, LeftOutWindowsLeaveWhatLiesBeneathShowing) {
    // Zoriva's HUD and an excluded chat window over an editor; the chat spills past the editor.
    const auto plan = CompositionPlan::make(
        {
            window(1, {100, 50, 200, 300}),
            window(2, {120, 80, 50, 40}, "zoriva"),
            window(3, {250, 100, 100, 50}, "Chat"),
            window(4, {400, 300, 30, 30}, "tool", ownPID),
        },
        display, ownPID, {"chat"});
    EXPECT_THAT(paintedWindows(plan), ElementsAre(1u));
    expectCovers(plan.paints[0].clip, {{0, 0, 200, 300}});
    expectCovers(plan.background, {{200, 0, 200, 300}});
}

TEST(CompositionPlan, ATranslucentWindowHidesNothingBeneathIt) {
    DeskWindow glass = window(2, {150, 100, 100, 100});
    glass.opaque = false;
    const auto plan = CompositionPlan::make({window(1, {100, 50, 200, 200}), glass}, display, ownPID, {});
    EXPECT_THAT(paintedWindows(plan), ElementsAre(1u, 2u));
    expectCovers(plan.paints[0].clip, {{0, 0, 200, 200}});
    expectCovers(plan.background, subtract({{0, 0, 400, 300}}, {0, 0, 200, 200}));
}

TEST(CompositionPlan, PrivateAreasAreBlackWhateverLiesOnThem) {
    // An editor fills the display; a translucent panel lies over its right edge; a
    // never-share projector shows the top right corner and more beyond the display;
    // another never-share display lies elsewhere on the screen.
    DeskWindow glass = window(2, {420, 60, 80, 250});
    glass.opaque = false;
    const auto plan = CompositionPlan::make({window(1, {100, 50, 400, 300}), glass}, display, ownPID, {},
                                            {{400, 0, 300, 200}, {900, 0, 100, 100}});
    const PixelRect hidden{300, 0, 100, 150};
    EXPECT_THAT(paintedWindows(plan), ElementsAre(1u, 2u));
    expectCovers(plan.paints[0].clip, subtract({{0, 0, 400, 300}}, hidden));
    expectCovers(plan.paints[1].clip, subtract({{320, 10, 80, 250}}, hidden));
    expectCovers(plan.background, {hidden});
}

TEST(CompositionPlan, WindowsOffTheDisplayOrFullyCoveredAreNotPainted) {
    const auto plan = CompositionPlan::make(
        {
            window(1, {150, 100, 50, 50}),  // beneath the editor
            window(2, {100, 50, 400, 300}),
            window(3, {600, 50, 100, 100}),  // on another monitor
            window(4, {50, 0, 100, 100}),    // partly on this display
        },
        display, ownPID, {});
    EXPECT_THAT(paintedWindows(plan), ElementsAre(2u, 4u));
    expectCovers(plan.paints[1].clip, {{0, 0, 50, 50}});
}

}  // namespace
}  // namespace zoriva
