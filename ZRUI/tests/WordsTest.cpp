/*
 * Exercises the text helpers behind the settings and sharing screens: number and duration
 * formatting, titles, summaries and sentences for each setting, and how output routes are
 * described and chosen. Most tests are tables of cases run in one loop, streaming the input into
 * each failure so the broken case can be found. The locked-spotlight test builds a snapshot from
 * the tile builder, which numbers and colours a tile from its number.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Tiles.hpp"
#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/LayoutWords.hpp"
#include "zoriva/ui/LensWords.hpp"
#include "zoriva/ui/MeetingApp.hpp"
#include "zoriva/ui/RoutePresentation.hpp"
#include "zoriva/ui/ZRFormat.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using testing::tile;

// Non-finite inputs the formatters must survive: NaN formats like zero, and infinity need only
// give some text.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// pxPerPt rounds to hundredths and always shows two decimals: 0.749 gives "0.75" and 2 gives
// "2.00". Half a hundredth rounds up (0.005 to "0.01", 0.004 to "0.00"), and negative or NaN
// ratios give "0.00".
TEST(ZRFormat, PxPerPtToHundredths) {
    const struct {
        double value;
        std::string expected;
    } cases[] = {
        {0.749, "0.75"}, {0.75, "0.75"}, {1.05, "1.05"}, {0.5, "0.50"}, {2, "2.00"},
        {0.004, "0.00"}, {0.005, "0.01"}, {12.345678, "12.35"}, {-0.3, "0.00"}, {nan, "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZRFormat::pxPerPt(c.value), c.expected) << c.value;
    // Only that infinity yields text is required, not any particular spelling.
    EXPECT_FALSE(ZRFormat::pxPerPt(infinity).empty());
}

// Fractional seconds are dropped, not rounded: 7.9 shows "0:07" and 3599.9 stays "59:59". The hour
// field appears only from 3600 on, and then minutes pad to two digits (3725 is "1:02:05"). The
// spoken form drops zero parts ("1 hour"), uses the singular for one, and says "0 seconds" for
// zero; negative and NaN read as zero in both forms.
TEST(ZRFormat, TimersAndSpokenDurations) {
    const struct {
        double seconds;
        std::string timer;
        std::string spoken;
    } cases[] = {
        {0, "0:00", "0 seconds"},
        {7.9, "0:07", "7 seconds"},
        {61, "1:01", "1 minute, 1 second"},
        {3599.9, "59:59", "59 minutes, 59 seconds"},
        {3600, "1:00:00", "1 hour"},
        {3725, "1:02:05", "1 hour, 2 minutes, 5 seconds"},
        {36000, "10:00:00", "10 hours"},
        {-5, "0:00", "0 seconds"},
        {nan, "0:00", "0 seconds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZRFormat::timer(c.seconds), c.timer) << c.seconds;
        EXPECT_EQ(ZRFormat::spokenDuration(c.seconds), c.spoken) << c.seconds;
    }
}

// Only exactly one takes the singular; zero is plural. The canvas uses a multiplication sign
// between width and height.
TEST(ZRFormat, CountsAndCanvas) {
    EXPECT_EQ(ZRFormat::displayCount(0), "0 displays");
    EXPECT_EQ(ZRFormat::displayCount(1), "1 display");
    EXPECT_EQ(ZRFormat::displayCount(3), "3 displays");
    EXPECT_EQ(ZRFormat::canvas(PixelSize::p1080), "1920 × 1080");
}

TEST(SettingWords, LayoutTitlesAndSummaries) {
    const struct {
        LayoutKind layout;
        std::string title;
        std::string summary;
    } cases[] = {
        {LayoutKind::desk, "Desk", "True to your arrangement"},
        {LayoutKind::spotlight, "Spotlight", "One screen large, the rest in a rail"},
        {LayoutKind::split, "Split", "Sources side by side at equal height"},
        {LayoutKind::inset, "Inset", "Full frame with a corner view"},
        {LayoutKind::solo, "Solo", "One screen, nothing else"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.layout), c.title);
        EXPECT_EQ(summary(c.layout), c.summary);
    }
}

TEST(SettingWords, FollowTitlesSummariesAndSentences) {
    const struct {
        FollowKind follow;
        std::string title;
        std::string summary;
        std::string sentence;
    } cases[] = {
        {FollowKind::off, "Off", "The spotlight moves only when you move it", "The spotlight stays where you put it."},
        {FollowKind::actions, "Actions", "Follows clicks, typing and scrolling",
         "The spotlight follows you to the display where you click, type or scroll."},
        {FollowKind::cursor, "Cursor", "Follows the pointer once it settles",
         "The spotlight follows your pointer once it settles on a display."},
        {FollowKind::window, "Window", "Follows the front window", "The spotlight follows the front window."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.follow), c.title);
        EXPECT_EQ(summary(c.follow), c.summary);
        EXPECT_EQ(sentence(c.follow), c.sentence);
    }
}

// The sentence names the display by its tile number, 2 for "b", and only while the spotlight is
// both locked and set.
TEST(SettingWords, ALockedSpotlightNamesItsDisplay) {
    StageSnapshot snapshot;
    snapshot.follow = FollowKind::cursor;
    snapshot.tiles = {tile("a", 1), tile("b", 2, TileRole::context)};
    snapshot.spotlight = DisplayID("b");
    EXPECT_EQ(sentence(snapshot), "The spotlight follows your pointer once it settles on a display.");
    snapshot.isSpotlightLocked = true;
    EXPECT_EQ(sentence(snapshot), "The spotlight is locked on display 2");
    snapshot.spotlight.reset();  // locked on nothing: the Follow sentence still holds
    EXPECT_EQ(sentence(snapshot), "The spotlight follows your pointer once it settles on a display.");
}

TEST(SettingWords, LensTitlesAndSummaries) {
    const struct {
        LensSetting lens;
        std::string title;
        std::string summary;
    } cases[] = {
        {lens::Off{}, "Off", "Always the whole display"},
        {lens::Auto{}, "Auto", "Frames the active area when text would be too small"},
        {lens::Window{}, "Window", "Always frames the front window"},
        {lens::Zoom{2}, "2×", "Fixed magnification around the pointer"},
        {lens::Zoom{1.5}, "1.5×", "Fixed magnification around the pointer"},
        {lens::Zoom{3}, "3×", "Fixed magnification around the pointer"},
        {lens::Zoom{1.96}, "2×", "Fixed magnification around the pointer"},
        {lens::Zoom{2.25}, "2.3×", "Fixed magnification around the pointer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.lens), c.title) << c.lens;
        EXPECT_EQ(summary(c.lens), c.summary) << c.lens;
    }
    // The fixed zoom factors, in ascending order.
    EXPECT_THAT(lens::zoomSteps, ElementsAre(1.5, 2, 3));
}

TEST(RoutePresentation, TitlesSymbolsAndSummaries) {
    EXPECT_EQ(RoutePresentation::title(SinkKind::stageWindow), "Stage window");
    EXPECT_EQ(RoutePresentation::title(SinkKind::virtualDisplay), "Virtual display");
    EXPECT_EQ(RoutePresentation::summary(SinkKind::stageWindow), "Shared as a window. Works everywhere.");
    EXPECT_EQ(RoutePresentation::summary(SinkKind::virtualDisplay), "Shared as a screen. Sharpest.");
    // Only distinctness is checked; either symbol may change as long as the two differ.
    EXPECT_NE(RoutePresentation::symbol(SinkKind::stageWindow), RoutePresentation::symbol(SinkKind::virtualDisplay));
}

// Each route lists its sink, whether it is available, whether it is on, an optional detail and a
// starting flag. Unavailable shows the detail or "Unavailable"; available but off says "Off" even
// with a detail; a running route reads as starting when flagged, shows a detail when it has one,
// and otherwise "Running".
TEST(RoutePresentation, StatusPrefersTheRoutesOwnDetail) {
    const struct {
        RouteStatus route;
        std::string expected;
    } cases[] = {
        {{SinkKind::virtualDisplay, false, false}, "Unavailable"},
        {{SinkKind::virtualDisplay, false, false, "Needs an X11 session"}, "Needs an X11 session"},
        {{SinkKind::stageWindow, true, false}, "Off"},
        {{SinkKind::stageWindow, true, false, "Closed by you"}, "Off"},
        {{SinkKind::stageWindow, true, true}, "Running"},
        {{SinkKind::virtualDisplay, true, true, std::nullopt, true}, "Starting. Viewers see nothing yet."},
        {{SinkKind::virtualDisplay, true, true, "1920 × 1080"}, "1920 × 1080"},
    };
    for (const auto& c : cases) EXPECT_EQ(RoutePresentation::status(c.route), c.expected) << c.route;
}

// A running virtual display wins wherever it sits; otherwise the first running route does. An
// unavailable route never counts, even with its on flag set, and an empty list has none.
TEST(RoutePresentation, PreferredIsTheRunningVirtualDisplayElseTheFirstRunningRoute) {
    const RouteStatus window{SinkKind::stageWindow, true, true};
    const RouteStatus screen{SinkKind::virtualDisplay, true, true};
    const RouteStatus screenOff{SinkKind::virtualDisplay, true, false};
    const RouteStatus windowUnavailable{SinkKind::stageWindow, false, true};
    EXPECT_EQ(RoutePresentation::preferred({window, screen}), screen);
    EXPECT_EQ(RoutePresentation::preferred({window, screenOff}), window);
    EXPECT_EQ(RoutePresentation::preferred({windowUnavailable, screenOff}), std::nullopt);
    EXPECT_EQ(RoutePresentation::preferred({}), std::nullopt);
}

// Each app has its own share command and separate step lists for sharing a screen and a window,
// two or three steps long.
TEST(RoutePresentation, ShareCommandsStepsAndHints) {
    const struct {
        MeetingApp app;
        std::string title;
        std::string command;
        std::vector<std::string_view> screenSteps;
        std::vector<std::string_view> windowSteps;
    } cases[] = {
        {MeetingApp::meet, "Meet", "Present",
         {"Click the Share button", "Pick Entire screen", "Select the screen Zoriva added"},
         {"Click the Share button", "Select the window named Zoriva"}},
        {MeetingApp::discord, "Discord", "Share Your Screen",
         {"Click Share Your Screen", "Click the screen Zoriva added"},
         {"Click Share Your Screen", "Open Applications", "Click the window named Zoriva"}},
        {MeetingApp::faceTime, "FaceTime", "Share",
         {"Click the Share button", "Click the screen Zoriva added"},
         {"Click the Share button", "Click the window named Zoriva"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.app), c.title);
        EXPECT_EQ(RoutePresentation::shareCommand(c.app), c.command);
        EXPECT_EQ(RoutePresentation::steps(c.app, SinkKind::virtualDisplay), c.screenSteps) << c.app;
        EXPECT_EQ(RoutePresentation::steps(c.app, SinkKind::stageWindow), c.windowSteps) << c.app;
    }

    const RouteStatus window{SinkKind::stageWindow, true, true};
    const RouteStatus screen{SinkKind::virtualDisplay, true, true};
    // The hint follows preferred(): with no running route, including one that is only off, it asks
    // to turn an output on; otherwise the preferred route's kind picks "screen" or "window", so
    // here the virtual display wins over the window.
    EXPECT_EQ(RoutePresentation::hint({}, MeetingApp::meet), "No output is running. Turn one on to share.");
    EXPECT_EQ(RoutePresentation::hint({{SinkKind::stageWindow, true, false}}, MeetingApp::meet),
              "No output is running. Turn one on to share.");
    EXPECT_EQ(RoutePresentation::hint({window, screen}, MeetingApp::meet),
              "In Meet, click Present and pick the screen Zoriva added.");
    EXPECT_EQ(RoutePresentation::hint({window}, MeetingApp::discord),
              "In Discord, click Share Your Screen and pick the window named Zoriva.");
}

}  // namespace
}  // namespace zoriva
