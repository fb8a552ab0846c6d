// The engine over fakes on virtual time: what it dispatches, draws, presents,
// reconciles, saves and logs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EngineFakes.hpp"
#include "zoriva/core/persist.hpp"
#include "zoriva/engine/CoreMapping.hpp"
#include "zoriva/foundation/LogRecorder.hpp"

namespace zoriva {
namespace {

using namespace zoriva::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// The fixture is itself a harness, so tests use engine, sinks, scheduler and fakes directly;
// engineLog keeps only the recorder's lines in the engine category.
class StageEngineTest : public ::testing::Test, public EngineHarness {
protected:
    LogRecorder recorder;

    std::vector<LogLine> engineLog() const {
        std::vector<LogLine> lines;
        for (const LogLine& line : recorder.lines()) {
            if (line.category == "engine") lines.push_back(line);
        }
        return lines;
    }
    // Builds an engine-category line to compare against engineLog with Contains.
    static LogLine line(LogLevel level, std::string text) { return {"engine", level, std::move(text)}; }

    // Looks the display up by raw id in the current snapshot; throws out_of_range when it is
    // absent, so a missing tile fails the test instead of yielding a reference to nothing.
    const DisplayTile& tile(const std::string& id) const {
        for (const DisplayTile& t : engine->model.snapshot().tiles) {
            if (t.id.raw == id) return t;
        }
        throw std::out_of_range(id);
    }
    // Draws tagged "program" are the pictures sent to outputs, as the tests compare them with what
    // was presented; "rehearsal" draws feed the preview.
    FakeGPU::Draw lastProgramDraw() const { return gpu->drawsBy("program").back(); }
    std::size_t programDraws() const { return gpu->drawsBy("program").size(); }
};

// Matches a tile whose source is the very surface given, compared as a shared_ptr, so a later
// frame of the same display does not count.
bool shows(const RenderFrame& frame, const std::shared_ptr<Surface>& surface) {
    return std::any_of(frame.tiles.begin(), frame.tiles.end(), [&](const RenderTile& tile) {
        return tile.source == RenderTile::Source{tileSource::Surface{surface}};
    });
}

// The word is the placeholder's text, for example "Display d2" for a display with no frame to
// show.
bool showsPlaceholder(const RenderFrame& frame, const std::string& word) {
    return std::any_of(frame.tiles.begin(), frame.tiles.end(), [&](const RenderTile& tile) {
        return tile.source == RenderTile::Source{tileSource::Placeholder{word}};
    });
}

TEST_F(StageEngineTest, StartPublishesTheDeskAndLogsOneLine) {
    makeAndStart();

    // One summary line names the desk, permission, virtual display, hotkey conflicts and
    // compositor as found at start.
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::info,
                                           "Started: 2 displays, screen recording granted, virtual display "
                                           "available, 0 hotkey conflicts, compositor ready")));
    EXPECT_EQ(engine->model.displays(), desk);
    EXPECT_EQ(engine->model.snapshot(), fromCore(engine->core().snapshot()));
    EXPECT_EQ(engine->model.snapshot().tiles.size(), 2u);
    EXPECT_EQ(engine->model.permission(), PermissionState::granted);
    // Both routes are available and stopped; virtualDisplay comes first, which later tests rely on
    // when they read routes()[0] and routes()[1].
    EXPECT_EQ(engine->model.routes(),
              (std::vector<RouteStatus>{{SinkKind::virtualDisplay, true, false, std::nullopt},
                                        {SinkKind::stageWindow, true, false, std::nullopt}}));
}

TEST_F(StageEngineTest, StartNamesWhatIsMissingAndAMissingCompositorTakesTheStageOffAir) {
    gpu->creationError = "no device";
    make();
    permission->state = PermissionState::denied;
    displaySink->unavailable = "switched off";
    // Another app holds the first default binding, which gives the single conflict named in the
    // log.
    hotkeySystem.otherApplications = {{HotkeyCenter::defaultBindings()[0].key, HotkeyCenter::defaultBindings()[0].modifiers}};
    engine->start();

    const auto log = engineLog();
    EXPECT_THAT(log, Contains(line(LogLevel::error, "OpenGL is unavailable: no device")));
    EXPECT_THAT(log, Contains(line(LogLevel::error, "1 hotkeys are already taken by another app")));
    EXPECT_THAT(log, Contains(line(LogLevel::info,
                                   "Started: 2 displays, screen recording denied, virtual display "
                                   "switched off, 1 hotkey conflicts, compositor unavailable")));
    // The unavailable reason is kept on the route with availability false.
    EXPECT_EQ(engine->model.routes()[0],
              (RouteStatus{SinkKind::virtualDisplay, false, false, "switched off"}));

    // With no compositor the first frame cannot be drawn, so turning an output on ends in a fault
    // line and the window stopped.
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    frame();
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::fault, "Taking the Stage off air: the compositor is unavailable")));
    EXPECT_FALSE(windowSink->isRunning());
}

TEST_F(StageEngineTest, SavedStateIsRestoredUnlessUnreadableOrNotPersisted) {
    core::Core other;
    other.dispatch(core::command::SetLayout{core::Layout::Split}, 0);
    // The saved document comes from a separate Core whose layout was set to Split.
    defaults.setString(StageEngine::stateKey, other.save_state());
    makeAndStart();
    EXPECT_EQ(engine->model.snapshot().layout, LayoutKind::split);

    EngineHarness unread;
    unread.defaults.setString(StageEngine::stateKey, other.save_state());
    unread.make();
    // Set between make and start, so the saved document is ignored and the default spotlight
    // layout stays.
    unread.engine->persistsState = false;
    unread.engine->start();
    EXPECT_EQ(unread.engine->model.snapshot().layout, LayoutKind::spotlight);

    EngineHarness garbled;
    // The negative color value makes the document unreadable.
    garbled.defaults.setString(StageEngine::stateKey, R"({"version":1,"preferences":{"layout":"split"},"colors":{"d1":-1}})");
    garbled.makeAndStart();
    // The bad text is set aside as unreadable-1; the document had no never-share list, so nothing
    // was lost, every display stays shared and no notice is raised.
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::error, "Saved state was not readable; kept it as "
                                                            "core.state.v1.unreadable-1 and recovered 0 never-share marks")));
    EXPECT_EQ(garbled.engine->model.snapshot().layout, LayoutKind::spotlight);
    EXPECT_EQ(garbled.engine->model.sharedCount(), 2u) << "the document held every mark it had: none";
    EXPECT_THAT(garbled.engine->model.notices(), IsEmpty());
}

// A cut-off document may have held marks past the cut, so until the presenter
// decides, nothing is shared; the damaged text stays in the store.
TEST_F(StageEngineTest, AnUnreadableSavedStateIsKeptAsideAndTheMarksItHoldsStillCount) {
    // The list is cut inside its second entry: "d2" is complete, what follows is not.
    const std::string cut = R"({"version":1,"never_share":["d2","d)";
    defaults.setString(StageEngine::stateKey, cut);
    // An earlier aside already takes unreadable-1, so the new one goes to unreadable-2 and the old
    // is kept.
    defaults.setString(std::string(StageEngine::stateKey) + ".unreadable-1", "an older one");
    makeAndStart();

    EXPECT_THAT(engineLog(), Contains(line(LogLevel::error,
                                           "Saved state was not readable; kept it as core.state.v1.unreadable-2 and "
                                           "recovered 1 never-share marks, perhaps not all: no display is shared "
                                           "until the presenter chooses")));
    EXPECT_EQ(defaults.disk.string(std::string(StageEngine::stateKey) + ".unreadable-1"), "an older one");
    EXPECT_EQ(defaults.disk.string(std::string(StageEngine::stateKey) + ".unreadable-2"), cut);
    // While the recovered marks may be incomplete, no display is shared at all.
    EXPECT_EQ(engine->model.sharedCount(), 0u);
    EXPECT_THAT(engine->model.notices(), ElementsAre(StageNotice::neverShareUnsure));
    // The rewritten state keeps the mark it recovered and records that the list may be incomplete.
    const auto saved = defaults.disk.string(StageEngine::stateKey);
    ASSERT_TRUE(saved.has_value());
    const auto document = core::persist::decode(*saved);
    ASSERT_TRUE(document.has_value()) << *saved;
    EXPECT_EQ(document->never_share, std::vector<std::string>{"d2"});
    EXPECT_TRUE(document->never_share_unsure);

    // Sharing d2 leaves it unshared, since its own mark still holds, but any choice by the
    // presenter clears the unsure notice.
    engine->handle(intent::SetShared{"d2", true});
    EXPECT_EQ(engine->model.sharedCount(), 0u) << "d2's mark was read";
    EXPECT_THAT(engine->model.notices(), IsEmpty());
    engine->handle(intent::SetShared{"d1", true});
    EXPECT_EQ(engine->model.sharedCount(), 1u);
}

TEST_F(StageEngineTest, AFailedSaveIsShownAndTriedAgainForAWhile) {
    makeAndStart();
    defaults.refusesWrites = true;
    // Never-share changes are saved at once, so the refused write shows the notice straight away.
    engine->handle(intent::SetNeverShare{"d2", true});
    EXPECT_THAT(engine->model.notices(), ElementsAre(StageNotice::saveFailed));
    EXPECT_EQ(defaults.disk.string(StageEngine::stateKey), std::nullopt);

    // One retry after saveRetryDelay: the first write plus this one make two.
    scheduler.advance(StageEngine::saveRetryDelay);
    EXPECT_EQ(defaults.writes, 2);
    defaults.refusesWrites = false;
    // The second retry succeeds; the stored text matches the core and the notice clears.
    scheduler.advance(StageEngine::saveRetryDelay);
    EXPECT_EQ(defaults.disk.string(StageEngine::stateKey), engine->core().save_state());
    EXPECT_THAT(engine->model.notices(), IsEmpty());

    defaults.refusesWrites = true;
    const int before = defaults.writes;
    engine->handle(intent::SetNeverShare{"d1", true});
    scheduler.advance(10 * 60);
    // One first write plus saveRetries retries; with the logged 13 failures, saveRetries is 12,
    // after which retries stop.
    EXPECT_EQ(defaults.writes, before + 1 + StageEngine::saveRetries);
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::error, "Saving the state failed 13 times; the next change tries again")));
    EXPECT_THAT(engine->model.notices(), ElementsAre(StageNotice::saveFailed));
    // A later change tries again after the usual persistDelay, one more write, while the notice
    // stays up.
    engine->handle(intent::SetLayout{LayoutKind::desk});
    scheduler.advance(StageEngine::persistDelay);
    EXPECT_EQ(defaults.writes, before + 2 + StageEngine::saveRetries);
}

// A store that writes off the main loop answers first and tells later.
TEST_F(StageEngineTest, ASaveTheStoreFindsFailedAfterAnsweringIsShownAndTriedAgain) {
    // Here the write itself reports success; the store calls onWritesWorking later with the real
    // result.
    makeAndStart();
    engine->handle(intent::SetNeverShare{"d2", true});
    EXPECT_THAT(engine->model.notices(), IsEmpty());
    const int before = defaults.writes;
    ASSERT_TRUE(defaults.onWritesWorking);
    // A late failure raises the notice and schedules one retry after saveRetryDelay.
    defaults.onWritesWorking(false);
    EXPECT_THAT(engine->model.notices(), ElementsAre(StageNotice::saveFailed));
    scheduler.advance(StageEngine::saveRetryDelay);
    EXPECT_EQ(defaults.writes, before + 1);
    // Success clears the notice, and no further retry is made however long time runs.
    defaults.onWritesWorking(true);
    EXPECT_THAT(engine->model.notices(), IsEmpty());
    scheduler.advance(10 * StageEngine::saveRetryDelay);
    EXPECT_EQ(defaults.writes, before + 1) << "tried again after the writes worked";
}

// A preview on screen, or hidden.
struct PreviewOnScreen : PreviewLayer {
    // Records the last surface given, and reports as watched whatever the test sets.
    void setContents(std::shared_ptr<Surface> surface) override { shown = std::move(surface); }
    bool isWatched() const override { return watched; }
    std::shared_ptr<Surface> shown;
    bool watched = true;
};

TEST_F(StageEngineTest, WithoutAnOutputNothingTicksButCommandsStillPublish) {
    makeAndStart();
    const auto preview = std::make_shared<PreviewOnScreen>();
    engine->model.preview().registerLayer(preview);
    // With no output running, no frame clock ticks and nothing is drawn, even with a preview
    // registered.
    scheduler.advance(1);
    EXPECT_FALSE(engine->isFrameClockRunning());
    EXPECT_THAT(gpu->draws, IsEmpty());

    // Commands still reach the snapshot without a frame clock.
    engine->model.send(intent::SetLayout{LayoutKind::split});
    EXPECT_EQ(engine->model.snapshot().layout, LayoutKind::split);
    scheduler.advance(1);
    EXPECT_THAT(gpu->draws, IsEmpty());
    EXPECT_FALSE(engine->isFrameClockRunning());

    // Turning an output on starts the clock; the first frame draws the Ready slate with the
    // current code for the output and a rehearsal picture for the preview.
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    EXPECT_TRUE(engine->isFrameClockRunning());
    frame();
    EXPECT_EQ(programDraws(), 1u);
    EXPECT_EQ(lastProgramDraw().frame.slate, RenderSlate{slate::Ready{engine->slateCode()}});
    EXPECT_EQ(windowSink->state.presented.back(), lastProgramDraw().picture);
    ASSERT_FALSE(gpu->drawsBy("rehearsal").empty());
    EXPECT_EQ(engine->model.preview().surface(), gpu->drawsBy("rehearsal").back().picture);

    // Closing the only output stops the clock, so a second of virtual time adds no draws.
    windowSink->close();
    EXPECT_FALSE(engine->isFrameClockRunning());
    const auto draws = gpu->draws.size();
    scheduler.advance(1);
    EXPECT_EQ(gpu->draws.size(), draws);
}

TEST_F(StageEngineTest, AnUnchangedPictureIsNotDrawnAgain) {
    makeAndStart();
    goLiveAndSettle();
    const auto settled = programDraws();
    // A second with no new capture frames and no change yields no program draw.
    scheduler.advance(1);
    EXPECT_EQ(programDraws(), settled);

    // One new frame yields exactly one more draw.
    capture->deliver("d1");
    frame();
    EXPECT_EQ(programDraws(), settled + 1);
}

// The permission state before going live, and how many system prompts and settings openings that
// state should cause.
struct PermissionCase {
    PermissionState before;
    int requests;
    int settingsOpened;
};

class GoLiveWithoutPermissionTest : public StageEngineTest,
                                    public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(GoLiveWithoutPermissionTest, AsksInsteadOfGoingLive) {
    make();
    permission->state = GetParam().before;
    permission->afterRequest = GetParam().before;
    engine->start();

    engine->handle(intent::GoLive{});
    EXPECT_EQ(permission->requests, GetParam().requests);
    EXPECT_EQ(permission->settingsOpened, GetParam().settingsOpened);
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_FALSE(displaySink->isRunning());
    EXPECT_FALSE(windowSink->isRunning());

    // The poll notices the grant made in the system settings.
    permission->state = PermissionState::granted;
    // The permission poll runs every 1.5 s: at 1.49 s the old state is still published, at 1.50 s
    // the grant is seen.
    scheduler.advance(1.49);
    EXPECT_EQ(engine->model.permission(), GetParam().before);
    scheduler.advance(0.01);
    EXPECT_EQ(engine->model.permission(), PermissionState::granted);
    // The one timer left is the reconcile the grant asked for; once it runs, nothing is pending.
    EXPECT_EQ(scheduler.pendingCount(), 1u);  // the reconcile the grant asked for
    scheduler.advance(StageEngine::reconcileDelay);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Unknown permission asks the system once; denied permission opens the settings instead of asking.
INSTANTIATE_TEST_SUITE_P(States, GoLiveWithoutPermissionTest,
                         ::testing::Values(PermissionCase{PermissionState::unknown, 1, 0},
                                           PermissionCase{PermissionState::denied, 0, 1}));

TEST_F(StageEngineTest, GoingLiveStartsTheVirtualDisplayWhenItCanElseTheStageWindow) {
    makeAndStart();
    const std::string code = engine->slateCode();
    engine->handle(intent::GoLive{});
    EXPECT_TRUE(displaySink->isRunning());
    EXPECT_FALSE(windowSink->isRunning());
    // The virtual display starts at the default 1080p canvas and the Stage window is left off.
    EXPECT_EQ(displaySink->state.starts, std::vector<PixelSize>{PixelSize::p1080});
    // Live once the display shows its first picture, on the next frame.
    EXPECT_EQ(air(), AirState::slate);
    frame();
    EXPECT_EQ(air(), AirState::live);
    EXPECT_EQ(engine->model.liveSince(), scheduler.now());
    // Going live picks a new slate code.
    EXPECT_NE(engine->slateCode(), code);
    // The topology now flags our own display, and the core never hears of it.
    EXPECT_EQ(engine->model.displays().size(), 3u);
    EXPECT_EQ(engine->model.snapshot().tiles.size(), 2u);
    EXPECT_TRUE(environment.isInstalled());

    // A separate harness whose virtual display is unavailable, so ToggleLive falls back to the
    // Stage window.
    EngineHarness fallback;
    fallback.make();
    fallback.displaySink->unavailable = "switched off";
    fallback.engine->start();
    fallback.engine->handle(intent::ToggleLive{});
    fallback.frame();
    EXPECT_TRUE(fallback.windowSink->isRunning());
    EXPECT_FALSE(fallback.displaySink->isRunning());
    EXPECT_EQ(fallback.air(), AirState::live);
}

TEST_F(StageEngineTest, AFailedStartIsLoggedKeepsTheSlateCodeAndStaysOnTheSlate) {
    make();
    displaySink->state.startError = "host failed";
    engine->start();
    const std::string code = engine->slateCode();

    engine->handle(intent::GoLive{});
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::error, "Could not start virtualDisplay: host failed")));
    // The failed start keeps the old code, since no output ever showed a new one.
    EXPECT_EQ(engine->slateCode(), code);
    EXPECT_FALSE(engine->model.routes()[0].isRunning);
    EXPECT_EQ(air(), AirState::slate);
}

TEST_F(StageEngineTest, TheSlateCodeIsShownOnlyWhileAnOutputCarriesTheSlate) {
    makeAndStart();
    // No output runs, so no code is shown even though the Stage is on the slate.
    EXPECT_EQ(engine->model.snapshot().slateCode, std::nullopt);

    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    const std::string first = engine->slateCode();
    EXPECT_EQ(engine->model.snapshot().slateCode, first);
    // Each output start picks a fresh code, so starting the second output replaces the first
    // one's.
    engine->handle(intent::SetRoute{SinkKind::virtualDisplay, true});
    EXPECT_NE(engine->slateCode(), first);
    EXPECT_EQ(engine->model.snapshot().slateCode, engine->slateCode());

    frame();
    // Live hides the code; back on the slate with outputs still running, it shows again.
    engine->handle(intent::GoLive{});
    EXPECT_EQ(engine->model.snapshot().slateCode, std::nullopt);
    engine->handle(intent::GoToSlate{});
    EXPECT_EQ(engine->model.snapshot().slateCode, engine->slateCode());

    // With both outputs off, nothing carries the slate and the code is hidden.
    engine->handle(intent::SetRoute{SinkKind::stageWindow, false});
    engine->handle(intent::SetRoute{SinkKind::virtualDisplay, false});
    EXPECT_EQ(engine->model.snapshot().slateCode, std::nullopt);
}

// On the slate, moving displays change nothing viewers see: the slate is
// drawn when the plan changes, the rehearsal only while a preview is watched.
TEST_F(StageEngineTest, OnTheSlateArrivingFramesAreDrawnOnlyForAWatchedPreview) {
    makeAndStart();
    const auto preview = std::make_shared<PreviewOnScreen>();
    // Hidden preview: capture frames must cause no rehearsal draws.
    preview->watched = false;
    engine->model.preview().registerLayer(preview);
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    frame();
    ASSERT_EQ(programDraws(), 1u);
    const auto slate = lastProgramDraw().picture;

    for (int i = 0; i < 5; ++i) {
        capture->deliver("d1");
        frame();
    }
    // The Ready slate shows no capture, so new frames cause no program draw and the output keeps
    // the first slate picture.
    EXPECT_EQ(programDraws(), 1u) << "the slate was drawn again for frames nobody sees";
    EXPECT_THAT(gpu->drawsBy("rehearsal"), IsEmpty());
    EXPECT_EQ(windowSink->state.presented.back(), slate);

    // watchStarted tells the engine the preview is now on screen, so the next frame draws a
    // rehearsal picture even with no new capture.
    preview->watched = true;
    engine->model.preview().watchStarted();
    frame();
    ASSERT_EQ(gpu->drawsBy("rehearsal").size(), 1u) << "a preview that starts being watched gets a fresh picture";
    EXPECT_EQ(preview->shown, gpu->drawsBy("rehearsal").back().picture);
    // While watched, each new capture frame draws the rehearsal again.
    capture->deliver("d1");
    frame();
    EXPECT_EQ(gpu->drawsBy("rehearsal").size(), 2u);
}

TEST_F(StageEngineTest, StoppingTheLastOutputWhileLiveReturnsToTheSlateAndFreesFrames) {
    makeAndStart();
    capture->deliver("d1");
    capture->deliver("d2");
    goLiveAndSettle();
    capture->deliver("d1");
    frame();
    ASSERT_TRUE(engine->model.preview().hasFrame());
    ASSERT_GT(engine->framesInFlightCount(), 0u);
    ASSERT_GT(capture->surfacesInUseOutsideStore(), 0);

    // Going live started only the virtual display, so turning it off leaves no output and the
    // Stage returns to the slate.
    engine->handle(intent::SetRoute{SinkKind::virtualDisplay, false});
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_EQ(engine->model.liveSince(), std::nullopt);
    // Leaving live drops the preview frame and every in-flight frame, and no captured surface
    // stays held outside the store.
    EXPECT_FALSE(engine->model.preview().hasFrame());
    EXPECT_EQ(engine->framesInFlightCount(), 0u);
    EXPECT_EQ(capture->surfacesInUseOutsideStore(), 0);
    EXPECT_EQ(gpu->purges, 2);
    EXPECT_FALSE(environment.isInstalled());
    scheduler.advance(StageEngine::reconcileDelay);
    // The reconcile that follows asks for no capture.
    EXPECT_THAT(capture->reconciles.back(), IsEmpty());
}

TEST_F(StageEngineTest, LiveCaptureFollowsTheCoreNeedsForThePresentDisplays) {
    makeAndStart();
    goLiveAndSettle();
    ASSERT_FALSE(capture->reconciles.empty());
    const auto requests = capture->reconciles.back();
    // Live capture asks for what the core needs, mapped onto the current desk: one request per
    // display here.
    EXPECT_EQ(requests, captureRequests(engine->core().capture_needs(), desk));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(StageEngineTest, HoldFreezesOnTheLastLiveFramesAndShowsPlaceholdersForTheRest) {
    makeAndStart();
    const CapturedFrame shown = capture->deliver("d1");
    goLiveAndSettle();
    ASSERT_TRUE(shows(lastProgramDraw().frame, shown.surface));

    // Hold keeps the last frames live viewers saw; d2 had none before going live, so its tile
    // stays a placeholder although a d2 frame arrives during hold.
    engine->handle(intent::SetHold{true});
    const CapturedFrame later = capture->deliver("d1");
    capture->deliver("d2");
    frame();
    EXPECT_EQ(air(), AirState::hold);
    EXPECT_TRUE(shows(lastProgramDraw().frame, shown.surface));
    EXPECT_FALSE(shows(lastProgramDraw().frame, later.surface));
    EXPECT_TRUE(showsPlaceholder(lastProgramDraw().frame, "Display d2"));
    EXPECT_EQ(engine->heldFrames().size(), 1u);

    // Held and unchanged: new frames draw nothing and the outputs keep the picture.
    const auto held = programDraws();
    capture->deliver("d1");
    scheduler.advance(1);
    EXPECT_EQ(programDraws(), held);

    // Leaving hold drops the held frames and the next frame shows fresh capture.
    engine->handle(intent::ToggleHold{});
    const CapturedFrame fresh = capture->deliver("d1");
    frame();
    EXPECT_EQ(air(), AirState::live);
    EXPECT_TRUE(engine->heldFrames().empty());
    EXPECT_TRUE(shows(lastProgramDraw().frame, fresh.surface));
}

TEST_F(StageEngineTest, ThirtyFailedDrawsOfAnUnchangedPictureTakeTheStageOffAir) {
    makeAndStart();
    goLiveAndSettle();
    // The last good picture, which the output and preview must keep while draws fail.
    const auto picture = displaySink->state.presented.back();
    gpu->failing = true;
    // Twenty-nine failed draws stay under the limit; the thirtieth takes the Stage off air.
    for (int i = 0; i < 29; ++i) {
        capture->deliver("d1");
        frame();
    }
    EXPECT_EQ(air(), AirState::live);
    EXPECT_TRUE(displaySink->isRunning());
    EXPECT_EQ(displaySink->state.presented.back(), picture);
    EXPECT_EQ(engine->model.preview().surface(), picture);

    capture->deliver("d1");
    frame();
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_FALSE(displaySink->isRunning());
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::fault, "Taking the Stage off air: the picture could not be drawn")));
}

TEST_F(StageEngineTest, AGoodDrawResetsTheFailureCount) {
    makeAndStart();
    goLiveAndSettle();
    // 29 failures, one good draw, then 29 more: the Stage stays live only because the good draw
    // set the count back to zero; counted together the 58 failures would pass the limit of 30.
    for (const bool failing : {true, false}) {
        gpu->failing = failing;
        for (int i = 0; i < (failing ? 29 : 1); ++i) {
            capture->deliver("d1");
            frame();
        }
    }
    gpu->failing = true;
    for (int i = 0; i < 29; ++i) {
        capture->deliver("d1");
        frame();
    }
    EXPECT_EQ(air(), AirState::live);
    EXPECT_TRUE(displaySink->isRunning());
}

// The slate and the panic frame stand between viewers and the desk; one
// that cannot be drawn takes the Stage off air at once, changed or not.
struct UndrawableCase {
    // The test's name as shown by the runner, the intents that bring the Stage to that slate, and
    // whether the slate is the panic frame.
    std::string name;
    std::vector<UserIntent> intents;
    bool panic;
};

class UndrawableSlateTest : public StageEngineTest, public ::testing::WithParamInterface<UndrawableCase> {};

TEST_P(UndrawableSlateTest, TakesTheStageOffAirAtOnce) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    for (const UserIntent& intent : GetParam().intents) engine->handle(intent);
    frame();
    const RenderSlate shown = GetParam().panic ? RenderSlate{slate::Panic{}} : RenderSlate{slate::Ready{engine->slateCode()}};
    ASSERT_EQ(drawnFrame(windowSink->state.presented.back()).slate, shown);
    ASSERT_TRUE(windowSink->isRunning());

    gpu->failing = true;
    // A changed layout forces a new draw of the slate, which fails while the GPU fails.
    engine->handle(intent::SetLayout{LayoutKind::split});
    frame();
    EXPECT_FALSE(windowSink->isRunning());
    // routes()[1] is the Stage window, as ordered in the routes list.
    EXPECT_FALSE(engine->model.routes()[1].isRunning);
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::fault, "Taking the Stage off air: the picture could not be drawn")));
}

// The last argument names each instance after its case, as Ready and Panic.
INSTANTIATE_TEST_SUITE_P(
    Slates, UndrawableSlateTest,
    ::testing::Values(UndrawableCase{"Ready", {}, false},
                      UndrawableCase{"Panic", {intent::GoLive{}, intent::Panic{}}, true}),
    [](const auto& info) { return info.param.name; });

// An empty read is published like any other; the Stage window still runs, so
// Panic must still reach its viewers.
TEST_F(StageEngineTest, PanicIsDrawnAfterTheDisplayReadComesBackEmpty) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    goLiveAndSettle();
    // An empty display read is published; the Stage window still runs, so the frame clock keeps
    // going.
    setDesk({});
    ASSERT_TRUE(engine->model.displays().empty());
    EXPECT_TRUE(engine->isFrameClockRunning());

    engine->handle(intent::Panic{});
    frame();
    ASSERT_FALSE(windowSink->state.presented.empty());
    EXPECT_EQ(drawnFrame(windowSink->state.presented.back()).slate, RenderSlate{slate::Panic{}});
}

// The frame clock may be a whole frame away, or held up behind other work.
TEST_F(StageEngineTest, PanicReachesEveryOutputBeforeTheIntentIsAnswered) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    engine->handle(intent::SetRoute{SinkKind::virtualDisplay, true});
    goLiveAndSettle();
    ASSERT_TRUE(displaySink->isRunning());
    std::optional<IntentOutcome> answer;
    // The answer is given from inside handle, and by then both outputs must already have presented
    // the panic frame, with no frame() call between.
    engine->handle(intent::Panic{}, [&](IntentOutcome outcome) {
        answer = outcome;
        ASSERT_FALSE(windowSink->state.presented.empty());
        ASSERT_FALSE(displaySink->state.presented.empty());
        EXPECT_EQ(drawnFrame(windowSink->state.presented.back()).slate, RenderSlate{slate::Panic{}});
        EXPECT_EQ(drawnFrame(displaySink->state.presented.back()).slate, RenderSlate{slate::Panic{}});
    });
    // The answer came back synchronously, inside handle.
    EXPECT_EQ(answer, IntentOutcome{});
}

TEST_F(StageEngineTest, AFailedDrawOfAChangedPictureTakesTheStageOffAirAtOnce) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    goLiveAndSettle();
    gpu->failing = true;
    // A changed picture that cannot be drawn takes the Stage off air on its first failure, unlike
    // the thirty failures allowed for an unchanged one.
    engine->handle(intent::SetLayout{LayoutKind::split});
    frame();
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_FALSE(displaySink->isRunning());
    EXPECT_FALSE(windowSink->isRunning());
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::fault, "Taking the Stage off air: the picture could not be drawn")));
}

// No output runs, so no tick changes the needs behind the test's back.
TEST_F(StageEngineTest, ABurstOfNeedChangesCausesOneReconciliation) {
    makeAndStart();
    scheduler.advance(1);
    const auto before = capture->reconciles.size();
    const auto needs = engine->core().capture_needs();
    // Changes come 0.01 s apart; each restarts the reconcile delay, so only the last one counts.
    for (int i = 0; i < 10; ++i) {
        engine->handle(intent::SetShared{"d2", i % 2 == 1});
        scheduler.advance(0.01);
    }
    ASSERT_NE(engine->core().capture_needs(), needs);
    // The last change came at 0.09 s; its reconciliation is due at 0.24 s.
    scheduler.advance(0.139);
    EXPECT_EQ(capture->reconciles.size(), before);
    scheduler.advance(0.002);
    EXPECT_EQ(capture->reconciles.size(), before + 1);
    // One reconcile for the whole burst, and none later.
    scheduler.advance(1);
    EXPECT_EQ(capture->reconciles.size(), before + 1);
}

TEST_F(StageEngineTest, NeverShareIsSavedAtOnceOtherChangesOneSecondAfterTheLast) {
    makeAndStart();
    engine->handle(intent::SetNeverShare{"d2", true});
    EXPECT_EQ(defaults.string(StageEngine::stateKey), engine->core().save_state());
    const auto neverShareState = defaults.string(StageEngine::stateKey);

    // Layout at t, follow at t + 0.5, so the save is due at t + 1.5: at t + 1.49 the stored text
    // is still the never-share save, at t + 1.50 it is the new state.
    engine->handle(intent::SetLayout{LayoutKind::inset});
    scheduler.advance(0.5);
    engine->handle(intent::SetFollow{FollowKind::cursor});
    scheduler.advance(0.99);
    EXPECT_EQ(defaults.string(StageEngine::stateKey), neverShareState);
    scheduler.advance(0.01);
    EXPECT_EQ(defaults.string(StageEngine::stateKey), engine->core().save_state());
    EXPECT_NE(defaults.string(StageEngine::stateKey), neverShareState);

    // An engine that does not persist writes nothing, not even for a never-share mark or on stop.
    EngineHarness transient;
    transient.make();
    transient.engine->persistsState = false;
    transient.engine->start();
    transient.engine->handle(intent::SetNeverShare{"d2", true});
    transient.scheduler.advance(2);
    transient.engine->stop();
    EXPECT_EQ(transient.defaults.string(StageEngine::stateKey), std::nullopt);
}

// Whether desk lift is on before the spotlight is chosen, and the layout expected after.
struct DeskCase {
    bool lift;
    LayoutKind after;
};

class SpotlightInDeskTest : public StageEngineTest, public ::testing::WithParamInterface<DeskCase> {};

TEST_P(SpotlightInDeskTest, ChoosingASpotlightLeavesPlainDesk) {
    makeAndStart();
    engine->handle(intent::SetLayout{LayoutKind::desk});
    engine->handle(intent::SetDeskLift{GetParam().lift});
    // Choosing a spotlight in desk layout switches to spotlight unless desk lift is on, which
    // keeps desk.
    engine->handle(intent::Spotlight{"d2"});
    EXPECT_EQ(engine->model.snapshot().layout, GetParam().after);
    EXPECT_EQ(engine->model.snapshot().spotlight, DisplayID("d2"));
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::info, "Spotlight moved to d2 (chosen)")));
}

INSTANTIATE_TEST_SUITE_P(Lift, SpotlightInDeskTest,
                         ::testing::Values(DeskCase{false, LayoutKind::spotlight}, DeskCase{true, LayoutKind::desk}));

TEST_F(StageEngineTest, TogglingIntentsReadTheCurrentState) {
    makeAndStart();
    // Each toggle reads the current value: the lens goes to the front window and back to auto,
    // follow from actions to off and back, the spotlight lock from off to on.
    engine->handle(intent::LensToFrontWindow{});
    EXPECT_EQ(engine->model.snapshot().lens, LensSetting{lens::Window{}});
    engine->handle(intent::LensToFrontWindow{});
    EXPECT_EQ(engine->model.snapshot().lens, LensSetting{lens::Auto{}});

    engine->handle(intent::ToggleFollow{});
    EXPECT_EQ(engine->model.snapshot().follow, FollowKind::off);
    engine->handle(intent::ToggleFollow{});
    EXPECT_EQ(engine->model.snapshot().follow, FollowKind::actions);

    const bool lift = engine->model.snapshot().isDeskLiftOn;
    engine->handle(intent::ToggleDeskLift{});
    EXPECT_EQ(engine->model.snapshot().isDeskLiftOn, !lift);

    engine->handle(intent::ToggleSpotlightLock{});
    EXPECT_TRUE(engine->model.snapshot().isSpotlightLocked);
}

TEST_F(StageEngineTest, ToggleLiveDuringPanicDoesNothing) {
    makeAndStart();
    goLiveAndSettle();
    engine->handle(intent::Panic{});
    // ToggleLive is ignored in Panic; the virtual display keeps running and keeps drawing the
    // panic frame.
    engine->handle(intent::ToggleLive{});
    EXPECT_EQ(air(), AirState::panic);
    EXPECT_TRUE(displaySink->isRunning());
    frame();
    EXPECT_EQ(lastProgramDraw().frame.slate, RenderSlate{slate::Panic{}});

    engine->handle(intent::RestoreFromPanic{});
    engine->handle(intent::GoLive{});
    // After restore and GoLive, ToggleLive reads the current air state: live goes to the slate,
    // the slate goes live.
    engine->handle(intent::ToggleLive{});
    EXPECT_EQ(air(), AirState::slate);
    engine->handle(intent::ToggleLive{});
    EXPECT_EQ(air(), AirState::live);
}

TEST_F(StageEngineTest, ShellIntentsGoToTheShell) {
    makeAndStart();
    std::vector<UserIntent> passed;
    engine->onInterfaceIntent = [&](const UserIntent& intent) { passed.push_back(intent); };
    engine->handle(intent::ToggleHUD{});
    engine->handle(intent::OpenMainWindow{});
    engine->handle(intent::Quit{});
    // Panic is handled by the engine itself and is not passed to the shell.
    engine->handle(intent::Panic{});
    EXPECT_EQ(passed, (std::vector<UserIntent>{intent::ToggleHUD{}, intent::OpenMainWindow{}, intent::Quit{}}));
}

TEST_F(StageEngineTest, PrivateWindowsAndTheCursorPickTheDisplayToBlank) {
    makeAndStart();
    // The window spans x 1800 to 2600: 120 pixels lie on d1, which ends at 1920, and 680 on d2, so
    // d2 is blanked.
    desktop->frontWindow = Rect{1800, 100, 800, 600};  // mostly on d2
    engine->handle(intent::MarkFrontWindowPrivate{});
    EXPECT_TRUE(tile("d2").isBlanked);
    EXPECT_FALSE(tile("d1").isBlanked);

    // No front window: the display under the pointer.
    desktop->frontWindow.reset();
    environment.pointer = Point{100, 100};
    engine->handle(intent::MarkFrontWindowPrivate{});
    EXPECT_TRUE(tile("d1").isBlanked);

    engine->handle(intent::SetBlank{"d1", false});
    engine->handle(intent::SetBlank{"d2", false});
    // With the environment's pointer cleared, the desktop's pointer at x 2000 picks d2.
    environment.pointer.reset();
    desktop->pointer = Point{2000, 10};
    engine->handle(intent::BlankUnderCursor{});
    EXPECT_TRUE(tile("d2").isBlanked);

    engine->handle(intent::SetBlank{"d2", false});
    // A point on no display blanks nothing, for BlankUnderCursor and, with no front window, for
    // MarkFrontWindowPrivate too.
    desktop->pointer = Point{-50, -50};
    engine->handle(intent::BlankUnderCursor{});
    engine->handle(intent::MarkFrontWindowPrivate{});
    EXPECT_FALSE(tile("d1").isBlanked);
    EXPECT_FALSE(tile("d2").isBlanked);
}

TEST_F(StageEngineTest, ACaptureFailureIsLoggedOnTheMainLoopAndCaptureReconciledAgain) {
    makeAndStart();
    goLiveAndSettle();
    const auto before = capture->reconciles.size();
    // The failure is reported off the main loop; the log line appears only once pending main-loop
    // work runs.
    capture->failStream("d1", PlatformError{"capture", 7, "The stream stopped"});
    EXPECT_THAT(engineLog(), Not(Contains(line(LogLevel::error, "Capture stopped for d1: The stream stopped (capture 7)"))));
    scheduler.runPending();
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::error, "Capture stopped for d1: The stream stopped (capture 7)")));
    // The failure asks for one more reconcile after reconcileDelay.
    scheduler.advance(StageEngine::reconcileDelay);
    EXPECT_EQ(capture->reconciles.size(), before + 1);
}

TEST_F(StageEngineTest, AnInterruptedOrClosedOutputReturnsTheStageToTheSlate) {
    makeAndStart();
    goLiveAndSettle();
    // The host exiting stops the virtual display and takes the Stage back to the slate; the
    // topology drops the virtual display again.
    displaySink->interrupt(VirtualDisplayInterruption::hostExited);
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::error, "Virtual display stopped: hostExited")));
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_FALSE(engine->model.routes()[0].isRunning);
    EXPECT_EQ(engine->model.displays(), desk);

    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    engine->handle(intent::GoLive{});
    // Closing the only running output while live also returns to the slate.
    windowSink->close();
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_FALSE(engine->model.routes()[1].isRunning);
}

TEST_F(StageEngineTest, ANewCanvasRestartsTheRunningOutputs) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::virtualDisplay, true});
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    goLiveAndSettle();
    // Both running outputs restart at 720p and the Stage stays live.
    engine->handle(intent::SetCanvas{PixelSize::p720});
    EXPECT_EQ(displaySink->state.starts, (std::vector<PixelSize>{PixelSize::p1080, PixelSize::p720}));
    EXPECT_EQ(windowSink->state.starts, (std::vector<PixelSize>{PixelSize::p1080, PixelSize::p720}));
    EXPECT_EQ(air(), AirState::live);

    displaySink->state.startError = "wrong mode";
    windowSink->state.startError = "too small";
    // Both restarts fail, so the Stage falls back to the slate instead of staying live with
    // nothing carrying the picture.
    engine->handle(intent::SetCanvas{PixelSize::p1440});
    const auto log = engineLog();
    EXPECT_THAT(log, Contains(line(LogLevel::error, "Could not restart virtualDisplay at the new size")));
    EXPECT_THAT(log, Contains(line(LogLevel::error, "Could not restart stageWindow at the new size")));
    // Nothing carries the picture any more, so the Stage is not left claiming to be live.
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_FALSE(engine->model.routes()[0].isRunning);
    EXPECT_FALSE(engine->model.routes()[1].isRunning);
}

// A start may take a while; no output may go on showing the picture drawn
// for the old canvas while another starts.
TEST_F(StageEngineTest, ANewCanvasStopsEveryOutputBeforeAnyStartsAgain) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::virtualDisplay, true});
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    goLiveAndSettle();
    // The journal records output stops and starts in order; clearing it here leaves only what the
    // canvas change does.
    outputJournal->clear();
    engine->handle(intent::SetCanvas{PixelSize::p720});
    EXPECT_EQ(*outputJournal, (OutputJournal{"stop virtualDisplay", "stop stageWindow", "start virtualDisplay",
                                             "start stageWindow"}));

    // An output that was not running stays out of the restart.
    windowSink->close();
    outputJournal->clear();
    engine->handle(intent::SetCanvas{PixelSize::p1080});
    EXPECT_EQ(*outputJournal, (OutputJournal{"stop virtualDisplay", "start virtualDisplay"}));
    EXPECT_EQ(air(), AirState::live);
}

// A restart is a fresh start with a fresh code; the presenter must see the
// code the audience sees, even when the size did not change.
TEST_F(StageEngineTest, ARestartForANewCanvasShowsTheSlateCodeTheAudienceSees) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    const std::string before = engine->slateCode();
    // The second pass sets the same size again and still restarts the output with a new code,
    // which the snapshot shows as well.
    for (const PixelSize size : {PixelSize::p720, PixelSize::p720}) {
        engine->handle(intent::SetCanvas{size});
        frame();
        EXPECT_NE(engine->slateCode(), before);
        EXPECT_EQ(lastProgramDraw().frame.slate, RenderSlate{slate::Ready{engine->slateCode()}});
        EXPECT_EQ(engine->model.snapshot().slateCode, engine->slateCode());
    }
}

TEST_F(StageEngineTest, StopReleasesEverythingAndSavesAtOnce) {
    makeAndStart();
    goLiveAndSettle();
    // The layout change is normally saved a second later; stop saves it at once.
    engine->handle(intent::SetLayout{LayoutKind::solo});
    engine->stop();
    EXPECT_FALSE(engine->isFrameClockRunning());
    EXPECT_FALSE(displaySink->isRunning());
    EXPECT_GE(hotkeySystem.unregistrations, 1);
    EXPECT_FALSE(environment.isInstalled());
    EXPECT_FALSE(topology->isObserving());
    EXPECT_EQ(defaults.string(StageEngine::stateKey), engine->core().save_state());
    // Capture is stopped during stop itself, not from a timer, so it stops even if the loop never
    // runs again.
    EXPECT_EQ(capture->stopAllCount, 1) << "capture stops even if the loop never turns again";
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no timer outlives the engine's stop";
}

TEST_F(StageEngineTest, NothingStartsTheEngineAgainAfterStop) {
    makeAndStart();
    goLiveAndSettle();
    engine->stop();
    const auto saved = defaults.string(StageEngine::stateKey);

    // After stop, intents, model commands, desk changes, capture failures and permission changes
    // start nothing, schedule nothing and save nothing.
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    engine->handle(intent::GoLive{});
    engine->model.send(intent::SetLayout{LayoutKind::split});
    setDesk({desk[1]});
    capture->failStream("d1", PlatformError{"capture", 7, "gone"});
    permission->state = PermissionState::denied;
    scheduler.advance(5);

    EXPECT_FALSE(windowSink->isRunning());
    EXPECT_FALSE(displaySink->isRunning());
    EXPECT_FALSE(engine->isFrameClockRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(defaults.string(StageEngine::stateKey), saved);
    EXPECT_EQ(capture->stopAllCount, 1);
}

// Frames and stream errors arrive on capture's own threads while the main
// loop draws.
TEST_F(StageEngineTest, FramesAndCaptureErrorsFromAnotherThreadReachTheMainLoop) {
    makeAndStart();
    goLiveAndSettle();
    std::atomic<bool> delivered{false};
    CapturedFrame last = capture->deliver("d1");
    // 200 frames and a stream failure come from another thread while the main loop keeps drawing;
    // last ends as the final frame delivered.
    std::thread delivery([&] {
        for (int i = 0; i < 200; ++i) last = capture->deliver("d1");
        capture->failStream("d2", PlatformError{"capture", 7, "The stream stopped"});
        delivered = true;
    });
    while (!delivered) frame();
    delivery.join();
    // One frame after the thread ends draws the final frame and logs the d2 failure.
    frame();

    EXPECT_TRUE(shows(lastProgramDraw().frame, last.surface));
    EXPECT_EQ(displaySink->state.presented.back(), lastProgramDraw().picture);
    EXPECT_THAT(engineLog(), Contains(line(LogLevel::error, "Capture stopped for d2: The stream stopped (capture 7)")));
}

TEST_F(StageEngineTest, HooksDoNothingOnceTheEngineIsGone) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    // The failure leaves main-loop work pending that refers to the engine.
    capture->failStream("d1", PlatformError{"capture", 7, "gone"});
    std::weak_ptr<StageEngine> weak = engine;
    auto keep = std::move(engine);
    keep.reset();
    // Expired means the test held the last owner, so the pending work runs after the engine is
    // gone and must log nothing.
    EXPECT_TRUE(weak.expired());
    scheduler.advance(5);
    EXPECT_THAT(engineLog(), Not(Contains(line(LogLevel::error, "Capture stopped for d1: gone (capture 7)"))));
}

}  // namespace
}  // namespace zoriva
