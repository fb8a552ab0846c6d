/*
 * Checks SelfTest::checks, which turns a stage snapshot, a screen-capture permission state, a list
 * of output routes and a meeting app into five checks in a fixed order: permission, displays,
 * readable, output and share. It also checks SelfTest::stepToRevisit, which maps the first failed
 * check to an onboarding step. Each check holds an id, a title, a detail, a state and an optional
 * recovery that pairs a button label with an intent. readableDesk gives a passing baseline, so
 * each test changes one input, and checkNamed picks out just the check that input affects.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Tiles.hpp"
#include "zoriva/ui/SelfTest.hpp"

namespace zoriva {
namespace {

using testing::neverShare;
using testing::tile;
using testing::unshared;
using testing::withRatio;
using State = SelfTestCheck::State;
using Recovery = SelfTestCheck::Recovery;

// Each route is a sink kind followed by two flags. In the output tests, a route whose first flag
// is false is never offered as one to start, and a route whose second flag is true counts as
// running.
const RouteStatus windowRunning{SinkKind::stageWindow, true, true};
const RouteStatus windowOff{SinkKind::stageWindow, true, false};
const RouteStatus screenRunning{SinkKind::virtualDisplay, true, true};
const RouteStatus screenOff{SinkKind::virtualDisplay, true, false};
const RouteStatus screenUnavailable{SinkKind::virtualDisplay, false, false};

// Display 1 is shared, spotlit and readable at 0.82, display 2 is shared as context, and display 3
// is unshared, so two displays are in the share.
StageSnapshot readableDesk() {
    StageSnapshot snapshot;
    snapshot.tiles = {withRatio(tile("a", 1), 0.82, ReadabilityLevel::readable), tile("b", 2, TileRole::context),
                      unshared("c", 3)};
    snapshot.spotlight = DisplayID("a");
    return snapshot;
}

// When no check has the id, this records a test failure and returns a default check, so the
// comparison that follows fails instead of reading past the vector.
SelfTestCheck checkNamed(const std::vector<SelfTestCheck>& checks, const std::string& id) {
    for (const auto& check : checks) {
        if (check.id == id) return check;
    }
    ADD_FAILURE() << "no check " << id;
    return {};
}

// Everything is set up, yet the share check still comes back waiting. Because waiting is not
// failing, stepToRevisit finds nothing to revisit. With both routes running, the output check
// reports the virtual display.
TEST(SelfTest, FiveChecksInOrderAllWellWhenSetUp) {
    const auto checks =
        SelfTest::checks(readableDesk(), PermissionState::granted, {windowRunning, screenRunning}, MeetingApp::meet);
    const std::vector<SelfTestCheck> expected{
        {"permission", "Screen Recording allowed", "Zoriva can capture the displays you choose", State::passed,
         std::nullopt},
        {"displays", "2 displays in the share", "Display 1 is the spotlight", State::passed, std::nullopt},
        {"readable", "Readable at 1080p", "Display 1: 0.82 px per pt", State::passed, std::nullopt},
        {"output", "Virtual display is running", "Shared as a screen. Sharpest.", State::passed, std::nullopt},
        {"share", "Share Zoriva in Meet", "Viewers see a neutral slate until you go live", State::waiting,
         std::nullopt},
    };
    EXPECT_EQ(checks, expected);
    EXPECT_EQ(SelfTest::stepToRevisit(checks), std::nullopt);
}

// Permission is the first check, so front() is enough here. Denied fails with a recovery that
// opens settings, while unknown only waits, with a recovery that requests the permission.
TEST(SelfTest, PermissionOutcomesAndRecoveries) {
    const struct {
        PermissionState permission;
        SelfTestCheck expected;
    } cases[] = {
        {PermissionState::denied,
         {"permission", "Screen Recording is not allowed", "Screen capture needs an X11 session", State::failed,
          Recovery{"Open Settings…", intent::OpenScreenRecordingSettings{}}}},
        {PermissionState::unknown,
         {"permission", "Screen capture has not been checked yet", "", State::waiting,
          Recovery{"Allow", intent::RequestScreenRecordingPermission{}}}},
    };
    for (const auto& c : cases) {
        const auto checks = SelfTest::checks(readableDesk(), c.permission, {windowRunning}, MeetingApp::meet);
        EXPECT_EQ(checks.front(), c.expected);
    }
}

// Never-share tiles do not count toward the share. "none" turns every tile unshared and adds a
// never-share display, which fails the check. A missing spotlight still passes but changes the
// detail. One shared display takes the singular "display".
TEST(SelfTest, DisplaysCheck) {
    StageSnapshot none = readableDesk();
    // Each tile is rebuilt as unshared from its own id and number, so the numbers 1 to 3 are kept.
    for (auto& t : none.tiles) t = unshared(t.id.raw.c_str(), t.number);
    none.tiles.push_back(neverShare(tile("d", 4)));
    StageSnapshot noSpotlight = readableDesk();
    noSpotlight.spotlight.reset();
    StageSnapshot one = readableDesk();
    one.tiles[1] = unshared("b", 2);
    const struct {
        StageSnapshot snapshot;
        SelfTestCheck expected;
    } cases[] = {
        {none, {"displays", "No display is in the share", "Add at least one display", State::failed, std::nullopt}},
        {noSpotlight, {"displays", "2 displays in the share", "No spotlight yet", State::passed, std::nullopt}},
        {one, {"displays", "1 display in the share", "Display 1 is the spotlight", State::passed, std::nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkNamed(SelfTest::checks(c.snapshot, PermissionState::granted, {}, MeetingApp::meet), "displays"),
                  c.expected);
    }
}

// spotlit rewrites display 1's ratio and level, plus the snapshot's layout, lens setting,
// lens-active flag and canvas. The title names the canvas height, and "with Lens" appears only
// when the lens is active.
TEST(SelfTest, ReadabilityOutcomesAndRecoveries) {
    auto spotlit = [](double pxPerPt, std::optional<ReadabilityLevel> level, LayoutKind layout, LensSetting lens,
                      bool lensActive, PixelSize canvas) {
        StageSnapshot snapshot = readableDesk();
        snapshot.tiles[0] = withRatio(snapshot.tiles[0], pxPerPt, level);
        snapshot.layout = layout;
        snapshot.lens = lens;
        snapshot.isLensActive = lensActive;
        snapshot.canvas = canvas;
        return snapshot;
    };
    // Having no spotlight and having a spotlit tile with no ratio both give the same waiting
    // result.
    StageSnapshot nothing = readableDesk();
    nothing.spotlight.reset();
    StageSnapshot noRatio = readableDesk();
    noRatio.tiles[0].pxPerPt.reset();
    const auto lensOff = LensSetting{lens::Off{}};
    const auto lensAuto = LensSetting{lens::Auto{}};
    const struct {
        StageSnapshot snapshot;
        SelfTestCheck expected;
    } cases[] = {
        {nothing,
         {"readable", "Readability at 1080p", "Nothing is in the picture yet", State::waiting, std::nullopt}},
        {noRatio,
         {"readable", "Readability at 1080p", "Nothing is in the picture yet", State::waiting, std::nullopt}},
        {spotlit(1.25, std::nullopt, LayoutKind::spotlight, lensAuto, true, PixelSize::p720),
         {"readable", "Readable at 720p", "Display 1 with Lens: 1.25 px per pt", State::passed, std::nullopt}},
        // Banded on the unrounded value: 0.749 prints 0.75 but is under the floor.
        {spotlit(0.749, std::nullopt, LayoutKind::desk, lensAuto, false, PixelSize::p1080),
         {"readable", "Text will be hard to read at 1080p",
          "Display 1: 0.75 px per pt, under the 0.75 reading floor", State::failed,
          Recovery{"Use Spotlight", intent::SetLayout{LayoutKind::spotlight}}}},
        {spotlit(0.6, ReadabilityLevel::headlinesOnly, LayoutKind::spotlight, lensAuto, true, PixelSize::p1440),
         {"readable", "Text will be hard to read at 1440p",
          "Display 1 with Lens: 0.60 px per pt, under the 0.75 reading floor", State::failed,
          Recovery{"Use Solo", intent::SetLayout{LayoutKind::solo}}}},
        {spotlit(0.4, ReadabilityLevel::shapeOnly, LayoutKind::split, lensOff, false, PixelSize::p1080),
         {"readable", "Text will be hard to read at 1080p",
          "Display 1: 0.40 px per pt, under the 0.75 reading floor", State::failed,
          Recovery{"Turn on Lens", intent::SetLens{lens::Auto{}}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkNamed(SelfTest::checks(c.snapshot, PermissionState::granted, {}, MeetingApp::meet), "readable"),
                  c.expected);
    }
}

// With no routes at all, the output check fails as having no route. When routes exist but none is
// running, it suggests starting the virtual display if that route is available and the stage
// window otherwise. A running virtual display is reported ahead of a running window. The share
// check waits, and it names the meeting app only once some output is running.
TEST(SelfTest, OutputAndShareChecks) {
    const struct {
        std::vector<RouteStatus> routes;
        MeetingApp app;
        SelfTestCheck output;
        SelfTestCheck share;
    } cases[] = {
        {{},
         MeetingApp::meet,
         {"output", "No route is available on this computer", "", State::failed, std::nullopt},
         {"share", "Meeting apps have nothing to share yet", "", State::waiting, std::nullopt}},
        {{windowOff, screenUnavailable},
         MeetingApp::discord,
         {"output", "No output is running", "Start stage window", State::failed, std::nullopt},
         {"share", "Meeting apps have nothing to share yet", "", State::waiting, std::nullopt}},
        {{windowOff, screenOff},
         MeetingApp::discord,
         {"output", "No output is running", "Start virtual display", State::failed, std::nullopt},
         {"share", "Meeting apps have nothing to share yet", "", State::waiting, std::nullopt}},
        {{windowRunning, screenOff},
         MeetingApp::faceTime,
         {"output", "Stage window is running", "Shared as a window. Works everywhere.", State::passed, std::nullopt},
         {"share", "Share Zoriva in FaceTime", "Viewers see a neutral slate until you go live", State::waiting,
          std::nullopt}},
        {{windowRunning, screenRunning},
         MeetingApp::discord,
         {"output", "Virtual display is running", "Shared as a screen. Sharpest.", State::passed, std::nullopt},
         {"share", "Share Zoriva in Discord", "Viewers see a neutral slate until you go live", State::waiting,
          std::nullopt}},
    };
    for (const auto& c : cases) {
        const auto checks = SelfTest::checks(readableDesk(), PermissionState::granted, c.routes, c.app);
        EXPECT_EQ(checkNamed(checks, "output"), c.output);
        EXPECT_EQ(checkNamed(checks, "share"), c.share);
    }
}

// Checks are scanned in order for the first failure. Worked case: an empty snapshot with unknown
// permission only waits on permission, then fails on displays, giving the desk step. The
// unreadable row has no routes, so output fails too, but readable comes first and also leads to
// the desk step.
TEST(SelfTest, GoingBackLeadsToTheStepOfTheFirstFailedCheck) {
    StageSnapshot unreadable = readableDesk();
    unreadable.tiles[0] = withRatio(unreadable.tiles[0], 0.3, ReadabilityLevel::shapeOnly);
    StageSnapshot empty;
    const struct {
        StageSnapshot snapshot;
        PermissionState permission;
        std::vector<RouteStatus> routes;
        std::optional<OnboardingStep> expected;
    } cases[] = {
        {empty, PermissionState::denied, {}, OnboardingStep::permission},
        {empty, PermissionState::unknown, {}, OnboardingStep::desk},  // waiting is not failing
        {unreadable, PermissionState::granted, {}, OnboardingStep::desk},
        {readableDesk(), PermissionState::granted, {windowOff}, OnboardingStep::route},
        {readableDesk(), PermissionState::unknown, {windowRunning}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelfTest::stepToRevisit(SelfTest::checks(c.snapshot, c.permission, c.routes, MeetingApp::meet)),
                  c.expected);
    }
}

}  // namespace
}  // namespace zoriva
