/*
 * Table tests for DownscaleChain's pass sizes and outward-rounded rectangles, StreamSettings'
 * clamped configuration and labels, and the mapping of X11 capture error codes to stop reasons.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/capture/DownscaleChain.hpp"
#include "zoriva/capture/StreamSettings.hpp"
#include "zoriva/capture/X11CaptureErrors.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAreArray;

TEST(DownscaleChain, HalvesWhileTwoToOneOrMoreThenOneLastPassUnderTwo) {
    struct Case {
        PixelSize source;
        PixelSize target;
        std::vector<PixelSize> passes;
    };
    // 3840 to 1536 halves once at ratio 2.5, then finishes at 1.25. 1921 halves to 961, then 481,
    // then a last pass to 480. A non-positive target ends at 1x1, halving 100 through 50, 25, 13,
    // 7, 4 and 2.
    const Case cases[] = {
        {{3840, 2160}, {3840, 2160}, {{3840, 2160}}},
        {{3840, 2160}, {2560, 1440}, {{2560, 1440}}},                         // 1.5:1 in one pass
        {{3840, 2160}, {1920, 1080}, {{1920, 1080}}},                         // exactly 2:1 is one halving
        {{3840, 2160}, {1536, 864}, {{1920, 1080}, {1536, 864}}},            // 2.5:1
        {{3840, 2160}, {320, 180}, {{1920, 1080}, {960, 540}, {480, 270}, {320, 180}}},
        {{3840, 2160}, {1920, 540}, {{1920, 1080}, {1920, 540}}},            // the height needs one more
        {{1921, 1081}, {480, 270}, {{961, 541}, {481, 271}, {480, 270}}},    // odd sizes round up
        {{1280, 720}, {3840, 2160}, {{3840, 2160}}},                          // enlarging: one pass
        {{100, 100}, {0, -3}, {{50, 50}, {25, 25}, {13, 13}, {7, 7}, {4, 4}, {2, 2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(DownscaleChain::passes(c.source, c.target), ElementsAreArray(c.passes))
            << c.source << " to " << c.target;
    }
}

TEST(DownscaleChain, EveryPassButTheLastIsAtMostTwoToOne) {
    for (const PixelSize target : {PixelSize{1536, 864}, PixelSize{944, 531}, PixelSize{333, 77}}) {
        // Each pass is checked against the size before it, starting from the source, so the ratio
        // check covers every step including the last.
        PixelSize from{3840, 2160};
        const auto passes = DownscaleChain::passes(from, target);
        for (const PixelSize& to : passes) {
            EXPECT_LE(double(from.width) / to.width, 2.0) << from << " to " << to;
            EXPECT_LE(double(from.height) / to.height, 2.0) << from << " to " << to;
            from = to;
        }
        EXPECT_EQ(passes.back(), target);
    }
}

TEST(DownscaleChain, ScaledRectanglesRoundOutwards) {
    struct Case {
        PixelRect rect;
        double scale;
        PixelRect expected;
    };
    // Left and top round down, right and bottom round up. {11, 21, 30, 40} at 0.5 gives left 5,
    // right 21, top 10 and bottom 31, hence {5, 10, 16, 21}. {-3, 0, 2, 2} spans -1.5 to -0.5 and
    // widens to -2 to 0.
    const Case cases[] = {
        {{10, 20, 30, 40}, 1, {10, 20, 30, 40}},
        {{10, 20, 30, 40}, 0.5, {5, 10, 15, 20}},
        {{11, 21, 30, 40}, 0.5, {5, 10, 16, 21}},  // 5.5...20.5 and 10.5...30.5
        {{1, 1, 1, 1}, 0.25, {0, 0, 1, 1}},
        {{-3, 0, 2, 2}, 0.5, {-2, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DownscaleChain::scaleToEnclosingRect(c.rect, c.scale, c.scale), c.expected) << c.rect;
    }
}

TEST(StreamSettings, ConfigurationFromARequest) {
    struct Case {
        PixelSize size;
        std::int64_t fps;
        PixelSize expectedSize;
        double expectedInterval;
    };
    // Each side clamps to between 2 and 16384. 0 FPS gives a one-second interval, and 500 is
    // capped at 240.
    const Case cases[] = {
        {{1920, 1080}, 60, {1920, 1080}, 1.0 / 60},
        {{1, 0}, 0, {2, 2}, 1},
        {{20000, 20000}, 500, {16384, 16384}, 1.0 / 240},
    };
    for (const Case& c : cases) {
        const auto settings = StreamSettings::configuration({"dell-1", 77, c.size, c.fps, false});
        EXPECT_EQ(settings.size, c.expectedSize);
        EXPECT_DOUBLE_EQ(settings.minimumFrameInterval, c.expectedInterval);
        // The queue depth, the hidden cursor and the name prefix are the same for every request.
        EXPECT_EQ(settings.queueDepth, 3);
        EXPECT_FALSE(settings.showsCursor);
        EXPECT_EQ(settings.name, "Zoriva dell-1");
    }
    EXPECT_EQ(StreamSettings::queueLabel(77), "app.zoriva.capture.display-77");
}

TEST(X11CaptureErrors, MapToTheStopReasonsThePresenterReads) {
    struct Case {
        X11CaptureErrors::Code code;
        CaptureStopReason reason;
    };
    // Several codes share a reason: a missing display list and a vanished display both read as
    // displayUnavailable.
    const Case cases[] = {
        {X11CaptureErrors::captureUnsupported, CaptureStopReason::permissionDenied},
        {X11CaptureErrors::noDisplayList, CaptureStopReason::displayUnavailable},
        {X11CaptureErrors::displayGone, CaptureStopReason::displayUnavailable},
        {X11CaptureErrors::serverGone, CaptureStopReason::stoppedBySystem},
        {X11CaptureErrors::outOfResources, CaptureStopReason::other},
    };
    for (const Case& c : cases) {
        // Each error is built from a code and the message x, then classified against the set that
        // streamErrorCodes returns.
        EXPECT_EQ(captureStopReason(X11CaptureErrors::error(c.code, "x"), X11CaptureErrors::streamErrorCodes()),
                  c.reason)
            << c.code;
    }
}

}  // namespace
}  // namespace zoriva
