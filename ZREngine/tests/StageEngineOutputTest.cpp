// What viewers see when an output fails, and when going live waits for an
// output: the engine over fake outputs whose presents fail or wait on cue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "EngineFakes.hpp"

namespace zoriva {
namespace {

using namespace zoriva::testing;

bool isPanic(const std::shared_ptr<Surface>& picture) {
    return drawnFrame(picture).slate == RenderSlate{slate::Panic{}};
}

// Whether viewers of `output` see a picture of the desk: one drawn live.
bool showsLive(const FakeOutputState& output) {
    const auto seen = output.seen();
    return seen && std::holds_alternative<slate::None>(drawnFrame(seen).slate);
}

// A presenter that fails from its `failFrom`-th present on (counting over
// every start); a restart makes a new one that works, when `mendedByRestart`.
struct FakePresenter {
    int presents = 0;
    int failFrom = INT_MAX;
    bool mendedByRestart = true;

    static std::function<PresentResult(int)> outcome(std::shared_ptr<FakePresenter> presenter) {
        return [presenter](int sinceStart) {
            FakePresenter& p = *presenter;
            if (sinceStart == 0 && p.presents > p.failFrom && p.mendedByRestart) p.failFrom = INT_MAX;
            return p.presents++ >= p.failFrom ? PresentResult::failed : PresentResult::shown;
        };
    }
};

// Goes live on both outputs with a picture of each display on the Stage.
void goLiveOnBoth(EngineHarness& harness) {
    harness.makeAndStart();
    harness.engine->handle(intent::SetShared{DisplayID("d2"), true});
    harness.engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    harness.engine->handle(intent::SetRoute{SinkKind::virtualDisplay, true});
    harness.goLiveAndSettle();
    harness.capture->deliver(DisplayID("d1"));
    harness.capture->deliver(DisplayID("d2"));
    harness.frame();
    ASSERT_EQ(harness.air(), AirState::live);
    ASSERT_TRUE(showsLive(harness.displaySink->state));
    ASSERT_TRUE(showsLive(harness.windowSink->state));
}

// Delivers a capture frame each frame for `frames` frames, as a live desk does.
void runLive(EngineHarness& harness, int frames) {
    for (int i = 0; i < frames; ++i) {
        harness.capture->deliver(DisplayID("d1"));
        harness.frame();
    }
}

class StageEngineOutputTest : public ::testing::Test, public EngineHarness {};

// A presenter made to fail after some frames, before Panic or at its very
// frame, is started again once; when that does not mend it, its output is
// taken off. Either way no viewer is left on a live picture once Panic was
// drawn, and the other output shows Panic.
TEST(StageEngineOutputs, PanicReachesEveryOutputOrThatOutputStops) {
    const struct Case {
        const char* name;
        bool failsBeforePanic;  // else at the Panic frame
        bool mendedByRestart;
    } cases[] = {
        {"fails before Panic, a restart mends it", true, true},
        {"fails before Panic and after its restart", true, false},
        {"fails at the Panic frame, a restart mends it", false, true},
        {"fails at the Panic frame and after its restart", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        goLiveOnBoth(harness);
        if (::testing::Test::HasFatalFailure()) return;
        const auto presenter = std::make_shared<FakePresenter>();
        presenter->mendedByRestart = c.mendedByRestart;
        harness.windowSink->state.outcome = FakePresenter::outcome(presenter);
        if (c.failsBeforePanic) presenter->failFrom = 2;
        runLive(harness, 5);
        if (!c.failsBeforePanic) presenter->failFrom = presenter->presents;
        harness.engine->handle(intent::Panic{});
        harness.frame();
        harness.frame();

        EXPECT_EQ(harness.air(), AirState::panic);
        EXPECT_EQ(harness.windowSink->state.starts.size(), 2u) << "started again exactly once";
        EXPECT_EQ(harness.windowSink->isRunning(), c.mendedByRestart);
        EXPECT_FALSE(showsLive(harness.windowSink->state));
        if (c.mendedByRestart) {
            EXPECT_TRUE(isPanic(harness.windowSink->state.seen()));
        }
        EXPECT_TRUE(harness.displaySink->isRunning());
        EXPECT_TRUE(isPanic(harness.displaySink->state.seen()));
    }
}

// The only output fails for good while live: it is taken off and the Stage
// goes back to the slate; the presenter is told why.
TEST_F(StageEngineOutputTest, TheOnlyOutputFailingForGoodTakesTheStageOffAir) {
    makeAndStart();
    engine->handle(intent::SetRoute{SinkKind::stageWindow, true});
    goLiveAndSettle();
    ASSERT_EQ(air(), AirState::live);
    windowSink->state.outcome = [](int) { return PresentResult::failed; };
    runLive(*this, 2);
    EXPECT_FALSE(windowSink->isRunning());
    EXPECT_FALSE(displaySink->isRunning());
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_EQ(windowSink->state.starts.size(), 2u) << "started again exactly once";
    EXPECT_FALSE(engine->isFrameClockRunning());
}

// With both outputs live, the one that fails is taken off and the other
// keeps the Stage live.
TEST_F(StageEngineOutputTest, AnOutputThatCannotShowIsTakenOffWhileTheOtherStaysLive) {
    goLiveOnBoth(*this);
    windowSink->state.outcome = [](int) { return PresentResult::failed; };
    runLive(*this, 3);
    EXPECT_FALSE(windowSink->isRunning());
    EXPECT_TRUE(displaySink->isRunning());
    EXPECT_EQ(air(), AirState::live);
    EXPECT_TRUE(showsLive(displaySink->state));
}

// A present of a picture that replaced the last one is repeated on the next
// frame, so a failure that only the next present reveals (a put the server
// refused after the fact) is still found while nothing else is drawn.
TEST_F(StageEngineOutputTest, APanicFrameIsPresentedOnceMoreToConfirmIt) {
    goLiveOnBoth(*this);
    engine->handle(intent::Panic{});  // presented at once
    const int afterPanic = windowSink->state.presentsSinceStart;
    windowSink->state.outcome = [afterPanic](int present) {
        return present >= afterPanic ? PresentResult::failed : PresentResult::shown;
    };
    frame();
    EXPECT_EQ(windowSink->state.starts.size(), 2u) << "the confirming present found the failure";
    EXPECT_TRUE(isPanic(windowSink->state.seen()));
    const auto presents = windowSink->state.presented.size();
    frame();
    frame();
    EXPECT_EQ(windowSink->state.presented.size(), presents) << "once shown again, nothing more is drawn";
}

// A desk whose virtual display starts but shows nothing until `showable`.
struct WaitingDisplayHarness : EngineHarness {
    bool showable = false;

    void makeWaiting() {
        make();
        displaySink->state.outcome = [this](int) { return showable ? PresentResult::shown : PresentResult::waiting; };
        engine->start();
    }
    void displayComesUp() {
        showable = true;
        displaySink->onShowingChanged();
    }
    // The outcome of `intent`, once answered.
    std::shared_ptr<std::optional<IntentOutcome>> ask(const UserIntent& intent) {
        auto outcome = std::make_shared<std::optional<IntentOutcome>>();
        engine->handle(intent, [outcome](const IntentOutcome& answered) {
            EXPECT_FALSE(*outcome) << "answered twice";
            *outcome = answered;
        });
        return outcome;
    }
};

class GoingLiveTest : public ::testing::Test, public WaitingDisplayHarness {};

TEST_F(GoingLiveTest, LiveShowsOnceTheStartingDisplayShowsItsFirstPicture) {
    makeWaiting();
    const auto answer = ask(intent::GoLive{});
    scheduler.advance(5);
    EXPECT_FALSE(*answer);
    EXPECT_EQ(air(), AirState::slate);
    EXPECT_TRUE(engine->isGoingLive());
    ASSERT_EQ(engine->model.routes()[0].kind, SinkKind::virtualDisplay);
    EXPECT_TRUE(engine->model.routes()[0].isStarting);
    EXPECT_EQ(engine->model.liveSince(), std::nullopt);

    displayComesUp();
    frame();
    EXPECT_EQ(*answer, IntentOutcome{});
    EXPECT_EQ(air(), AirState::live);
    EXPECT_FALSE(engine->model.routes()[0].isStarting);
    EXPECT_TRUE(std::holds_alternative<slate::Ready>(drawnFrame(displaySink->state.presented.front()).slate))
        << "the display's first picture is the slate";
}

// Every way going live can come to nothing answers with the reason and leaves
// the Stage on the slate.
TEST_F(GoingLiveTest, GoingLiveThatComesToNothingIsRefusedWithTheReason) {
    const struct Case {
        const char* name;
        std::function<void(WaitingDisplayHarness&)> before;  // before goLive
        std::function<void(WaitingDisplayHarness&)> after;   // while it waits
        std::string refusal;
    } cases[] = {
        {"no permission",
         [](WaitingDisplayHarness& t) { t.permission->state = t.permission->afterRequest = PermissionState::denied; },
         nullptr, "Zoriva may not record the screen yet; it asked for permission"},
        {"no output starts",
         [](WaitingDisplayHarness& t) { t.displaySink->state.startError = "host failed"; },
         nullptr, "no output could start: host failed"},
        {"in Panic", [](WaitingDisplayHarness& t) { t.engine->handle(intent::Panic{}); }, nullptr,
         "the Stage is in Panic; restore it first"},
        {"the display's host exits",
         nullptr, [](WaitingDisplayHarness& t) { t.displaySink->interrupt(VirtualDisplayInterruption::hostExited); },
         "the virtual display stopped (hostExited)"},
        {"Panic meanwhile", nullptr, [](WaitingDisplayHarness& t) { t.engine->handle(intent::Panic{}); },
         "Panic was pressed"},
        {"the slate asked for meanwhile", nullptr, [](WaitingDisplayHarness& t) { t.engine->handle(intent::GoToSlate{}); },
         "going back to the slate was asked for"},
        {"the display turned off meanwhile", nullptr,
         [](WaitingDisplayHarness& t) { t.engine->handle(intent::SetRoute{SinkKind::virtualDisplay, false}); },
         "virtualDisplay was turned off"},
        {"toggled off meanwhile", nullptr, [](WaitingDisplayHarness& t) { t.engine->handle(intent::ToggleLive{}); },
         "going live was called off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingDisplayHarness t;
        t.make();
        t.displaySink->state.outcome = [&t](int) { return t.showable ? PresentResult::shown : PresentResult::waiting; };
        if (c.before) c.before(t);
        t.engine->start();
        const auto answer = t.ask(intent::GoLive{});
        t.frame();
        if (c.after) c.after(t);
        t.showable = true;
        t.scheduler.advance(1);
        EXPECT_EQ(*answer, IntentOutcome{c.refusal});
        EXPECT_NE(t.air(), AirState::live);
        EXPECT_FALSE(t.engine->isGoingLive());
    }
}

TEST_F(GoingLiveTest, TurningAnOutputOnIsAnsweredWhenItShowsThePicture) {
    makeWaiting();
    const auto window = ask(intent::SetRoute{SinkKind::stageWindow, true});
    const auto display = ask(intent::SetRoute{SinkKind::virtualDisplay, true});
    frame();
    EXPECT_EQ(*window, IntentOutcome{});
    EXPECT_FALSE(*display);
    displayComesUp();
    frame();
    EXPECT_EQ(*display, IntentOutcome{});

    displaySink->state.startError = "no room";
    engine->handle(intent::SetRoute{SinkKind::virtualDisplay, false});
    EXPECT_EQ(*ask(intent::SetRoute{SinkKind::virtualDisplay, true}),
              IntentOutcome{"could not start virtualDisplay: no room"});
    EXPECT_EQ(*ask(intent::SetLayout{LayoutKind::split}), IntentOutcome{});
}

TEST_F(GoingLiveTest, QuittingAnswersWhatStillWaits) {
    makeWaiting();
    const auto answer = ask(intent::GoLive{});
    engine->stop();
    EXPECT_EQ(*answer, IntentOutcome{"Zoriva is quitting"});
    EXPECT_EQ(*ask(intent::GoLive{}), IntentOutcome{"Zoriva is quitting"});
}

}  // namespace
}  // namespace zoriva
