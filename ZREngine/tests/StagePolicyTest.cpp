/*
 * Tests StagePolicy::displayHolding, which attributes a window to the display sharing the largest
 * area with it. Among equal shares the earlier display in the list wins. It returns none when no
 * display shares positive area, or when there are no displays.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zoriva/engine/StagePolicy.hpp"

namespace zoriva {
namespace {

TEST(StagePolicy, DisplayHoldingIsTheOneWithTheLargestSharedArea) {
    // "left" sits left of main, "twin" has main's exact frame, and "above" sits over main.
    const std::vector<DisplayDescriptor> displays{
        {.id = "left", .frame = {-1920, 0, 1920, 1080}},
        {.id = "main", .frame = {0, 0, 1920, 1080}},
        {.id = "twin", .frame = {0, 0, 1920, 1080}},  // mirrors main: main wins ties
        {.id = "above", .frame = {0, -1080, 1920, 1080}},
    };
    // Worked cases: "half and half" spans x −500..500, so 500 points lie on each of left and main,
    // and left wins as the earlier display. The far-corner window with negative sizes covers
    // 100..900 by 100..700, inside main. The edge-touching window starts at y 1080, the bottom of
    // main, so it shares zero area.
    const struct {
        const char* what;
        Rect window;
        std::optional<std::string> expected;
    } cases[] = {
        {"inside main", {100, 100, 800, 600}, "main"},
        {"mostly left", {-1000, 100, 1100, 600}, "left"},
        {"mostly main", {-100, 100, 1100, 600}, "main"},
        {"half and half", {-500, 100, 1000, 600}, "left"},
        {"mostly above", {100, -900, 800, 1000}, "above"},
        {"given from its far corner", {900, 700, -800, -600}, "main"},
        {"touching an edge only", {-500, 1080, 1000, 300}, std::nullopt},
        {"off the desk", {5000, 5000, 100, 100}, std::nullopt},
        {"empty", {100, 100, 0, 600}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto holding = StagePolicy::displayHolding(c.window, displays);
        // Compares the display's id text, or none.
        EXPECT_EQ(holding ? std::optional(holding->id.raw) : std::nullopt, c.expected) << c.what;
    }
    // With no displays at all there is nothing to hold the window.
    EXPECT_EQ(StagePolicy::displayHolding({0, 0, 10, 10}, {}), std::nullopt);
}

}  // namespace
}  // namespace zoriva
