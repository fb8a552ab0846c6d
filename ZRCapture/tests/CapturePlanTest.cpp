/*
 * Checks the pure planning steps with no backend. normalized dedupes and clamps request lists;
 * make compares the wanted requests with what runs and sorts each display into stops,
 * configuration updates, filter updates or starts. It also covers how exclusion lists are cleaned
 * and how platform errors become stop reasons.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/capture/CaptureFilterRules.hpp"
#include "zoriva/capture/CapturePlan.hpp"
#include "zoriva/capture/CaptureStopReason.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Defaults: display number 1, 1920×1080 at 30 frames per second, cursor shown.
CaptureRequest wanted(const char* display, std::uint32_t number = 1, PixelSize size = {1920, 1080},
                       std::int64_t fps = 30, bool cursor = true) {
    return {DisplayID(display), number, size, fps, cursor};
}

TEST(CapturePlanNormalized, LastRequestPerDisplayAtItsFirstPosition) {
    // A repeated display keeps its last request, placed where the display first appeared.
    EXPECT_THAT(CapturePlan::normalized({wanted("a", 1, {100, 100}, 10), wanted("b"),
                                         wanted("a", 1, {300, 200}, 60)}),
                ElementsAre(wanted("a", 1, {300, 200}, 60), wanted("b")));
}

TEST(CapturePlanNormalized, SizeAndRateAreClampedIntoRange) {
    struct Case {
        PixelSize size;
        std::int64_t fps;
        PixelSize expectedSize;
        std::int64_t expectedFPS;
    };
    // Each side is clamped to 2..16384 and the rate to 1..240: {1, 0} becomes {2, 2}, -5 becomes
    // 2, 500 becomes 240. Values on the bounds pass unchanged.
    const Case cases[] = {
        {{1, 0}, 0, {2, 2}, 1},
        {{20000, 20000}, 500, {16384, 16384}, 240},
        {{-5, 3840}, -1, {2, 3840}, 1},
        {{2, 16384}, 240, {2, 16384}, 240},
    };
    for (const Case& c : cases) {
        const auto normalized = CapturePlan::normalized({wanted("a", 1, c.size, c.fps)});
        ASSERT_EQ(normalized.size(), 1u);
        EXPECT_EQ(normalized[0].pixelSize, c.expectedSize) << c.size;
        EXPECT_EQ(normalized[0].framesPerSecond, c.expectedFPS) << c.fps;
    }
}

class CapturePlanMake : public ::testing::Test {
protected:
    void run(const CaptureRequest& running) {
        // Records a running stream as applied with the fixture's current exclusion set.
        current[running.display] = AppliedCapture{running, excluded};
    }

    std::set<std::string> excluded{"app.zoriva"};
    std::map<DisplayID, AppliedCapture> current;
};

TEST_F(CapturePlanMake, NothingWantedStopsEveryStreamInIdentityOrder) {
    run(wanted("c"));
    run(wanted("a"));
    run(wanted("b"));
    const auto plan = CapturePlan::make(current, {}, excluded, false);
    // Stops follow display identity order, not the order the streams were started.
    EXPECT_THAT(plan.stops, ElementsAre("a", "b", "c"));
    EXPECT_THAT(plan.updates, IsEmpty());
    EXPECT_THAT(plan.starts, IsEmpty());
}

TEST_F(CapturePlanMake, SameRequestAndFilterLeavesTheStreamAlone) {
    run(wanted("a"));
    EXPECT_TRUE(CapturePlan::make(current, {wanted("a")}, excluded, false).isEmpty());
}

TEST_F(CapturePlanMake, ForcedOrChangedFilterIsAFilterOnlyUpdate) {
    run(wanted("a"));
    // The two flags read as configuration changed, filter changed; here only the filter.
    const CapturePlan::Update filterOnly{wanted("a"), false, true};
    // Forcing a refresh, or any change to the exclusion set, turns an otherwise equal request into
    // a filter-only update.
    EXPECT_THAT(CapturePlan::make(current, {wanted("a")}, excluded, true).updates,
                ElementsAre(filterOnly));
    EXPECT_THAT(CapturePlan::make(current, {wanted("a")}, {"app.zoriva", "com.chat"}, false).updates,
                ElementsAre(filterOnly));
    // A display marked never-share, or no longer, changes what is blacked out of the others.
    CaptureRequest hiding = wanted("a");
    hiding.privateDisplays = {7};
    EXPECT_THAT(CapturePlan::make(current, {hiding}, excluded, false).updates,
                ElementsAre(CapturePlan::Update{hiding, false, true}));
}

TEST_F(CapturePlanMake, SizeRateOrPointerChangeIsAConfigurationUpdateInPlace) {
    run(wanted("a"));
    const CaptureRequest changes[] = {
        wanted("a", 1, {1280, 720}),
        wanted("a", 1, {1920, 1080}, 60),
        wanted("a", 1, {1920, 1080}, 30, false),
    };
    for (const CaptureRequest& changed : changes) {
        const auto plan = CapturePlan::make(current, {changed}, excluded, false);
        // A change of size, rate or cursor alone is an in-place configuration update, with no stop
        // or start.
        EXPECT_THAT(plan.updates, ElementsAre(CapturePlan::Update{changed, true, false})) << changed;
        EXPECT_THAT(plan.stops, IsEmpty());
        EXPECT_THAT(plan.starts, IsEmpty());
    }
}

TEST_F(CapturePlanMake, IdentityOnAnotherDisplayNumberIsStoppedAndStartedAgain) {
    run(wanted("a", 1));
    const auto plan = CapturePlan::make(current, {wanted("a", 2)}, excluded, false);
    // A display number change cannot be done in place, so the stream is stopped and started anew.
    EXPECT_THAT(plan.stops, ElementsAre("a"));
    EXPECT_THAT(plan.updates, IsEmpty());
    EXPECT_THAT(plan.starts, ElementsAre(wanted("a", 2)));
}

TEST_F(CapturePlanMake, PlansAgainstNormalizedRequestsInRequestOrder) {
    // The request {1, 1} at 999 fps clamps to {2, 2} at 240, equal to what runs, so b is left
    // alone. c's later request replaces its earlier one but keeps c ahead of a.
    run(wanted("b", 2, {2, 2}, 240));
    run(wanted("z", 9));
    const auto plan = CapturePlan::make(
        current, {wanted("c", 3), wanted("b", 2, {1, 1}, 999), wanted("a", 1), wanted("c", 3, {640, 480})},
        excluded, false);
    EXPECT_THAT(plan.stops, ElementsAre("z"));
    EXPECT_THAT(plan.updates, IsEmpty());  // b's clamped request is what runs
    EXPECT_THAT(plan.starts, ElementsAre(wanted("c", 3, {640, 480}), wanted("a", 1)));
}

TEST(CaptureFilterRules, OwnIdentifierAlwaysIncludedAllTrimmedAndLowerCased) {
    // Names are trimmed and lower-cased, blanks dropped, and the app's own identifier always
    // added.
    EXPECT_EQ(CaptureFilterRules::excludedBundleIDs({"  COM.Example.Chat \n", ""}, " App.Zoriva"),
              (std::set<std::string>{"app.zoriva", "com.example.chat"}));
    EXPECT_EQ(CaptureFilterRules::excludedBundleIDs({}, "app.zoriva"), (std::set<std::string>{"app.zoriva"}));
    // With no own identifier and only whitespace names, the set is empty.
    EXPECT_THAT(CaptureFilterRules::excludedBundleIDs({" ", "\t"}, std::nullopt), IsEmpty());
}

TEST(CaptureStopReason, ByErrorKindDomainAndCode) {
    // Codes given after the domain map in order to permission denied, two kinds of display
    // unavailable, stopped by user and stopped by system.
    const StreamErrorCodes codes{"stream", 11, 12, 13, 14, 15};
    struct Case {
        CaptureFailure failure;
        CaptureStopReason expected;
    };
    const Case cases[] = {
        {CaptureError{captureError::DisplayNotFound{7}}, CaptureStopReason::displayUnavailable},
        {PlatformError{"other", 11, "declined"}, CaptureStopReason::other},
        {PlatformError{"stream", 11, "declined"}, CaptureStopReason::permissionDenied},
        {PlatformError{"stream", 12, "no displays"}, CaptureStopReason::displayUnavailable},
        {PlatformError{"stream", 13, "no source"}, CaptureStopReason::displayUnavailable},
        {PlatformError{"stream", 14, "user"}, CaptureStopReason::stoppedByUser},
        {PlatformError{"stream", 15, "system"}, CaptureStopReason::stoppedBySystem},
        {PlatformError{"stream", 99, "else"}, CaptureStopReason::other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captureStopReason(c.failure, codes), c.expected) << c.failure;
    }
}

}  // namespace
}  // namespace zoriva
