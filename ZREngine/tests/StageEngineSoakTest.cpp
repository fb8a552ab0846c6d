// One simulated hour of a presenter at work: random intents, desk changes,
// activity, capture frames, interruptions and failed draws, checked as it
// goes for what viewers saw and at the end for leaked frames, stray timers
// and a stale snapshot.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <variant>

#include "EngineFakes.hpp"
#include "zoriva/engine/CoreMapping.hpp"
#include "zoriva/foundation/LogRecorder.hpp"

namespace zoriva {
namespace {

using namespace zoriva::testing;

// Drives the harness with random choices from a seeded std::mt19937, so the same seed gives the
// same sequence of choices; each call to act makes one change, and pause gives the virtual time to
// let pass before the next.
class Presenter {
public:
    Presenter(EngineHarness& harness, std::uint32_t seed) : m_harness(harness), m_random(seed) {}

    // Each of the ten cases is equally likely, so an intent comes 3 times in 10, capture frames 2
    // in 10 and every other kind of change 1 in 10; case 7 leaves the GPU failing with chance 1 in
    // 4 each time it is chosen, and case 9 denies permission 1 time in 6.
    void act() {
        switch (pick(10)) {
            case 0:
            case 1:
            case 2: m_harness.engine->handle(randomIntent()); break;
            case 3: changeDesk(); break;
            case 4: touch(); break;
            case 5:
            case 6: deliverFrames(); break;
            case 7: m_harness.gpu->failing = pick(4) == 0; break;
            case 8: disturbOutputs(); break;
            case 9: m_harness.permission->state = pick(6) == 0 ? PermissionState::denied : PermissionState::granted; break;
        }
    }

    // Long enough for at least one frame step.
    double pause() { return std::uniform_real_distribution<double>(0.04, 1.0)(m_random); }

private:
    // The distribution's bounds are inclusive, hence count - 1: pick(3) yields 0, 1 or 2; count
    // must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    bool coin() { return pick(2) == 0; }
    DisplayID someDisplay() {
        static const DisplayID displays[] = {DisplayID("d1"), DisplayID("d2"), DisplayID("d3")};
        return displays[pick(3)];
    }

    // 24 equally likely choices; 23 is the only value left for default, so AdjustSpotlightSize is
    // as likely as any named case. Layouts are drawn from the first five entries of
    // allCases<LayoutKind>() and follow modes from the first four of allCases<FollowKind>().
    UserIntent randomIntent() {
        switch (pick(24)) {
            case 0: return intent::Spotlight{someDisplay()};
            case 1: return intent::SpotlightNumber{1 + pick(3)};
            case 2: return intent::SetShared{someDisplay(), coin()};
            case 3: return intent::SetLayout{allCases<LayoutKind>()[pick(5)]};
            case 4: return intent::SetLens{coin() ? LensSetting{lens::Zoom{2}} : LensSetting{lens::Auto{}}};
            case 5: return intent::SetFollow{allCases<FollowKind>()[pick(4)]};
            case 6: return intent::SetBlank{someDisplay(), coin()};
            case 7: return intent::SetNeverShare{someDisplay(), pick(4) == 0};
            case 8: return intent::SetHold{coin()};
            case 9: return intent::GoLive{};
            case 10: return intent::GoToSlate{};
            case 11: return intent::ToggleLive{};
            case 12: return intent::Panic{};
            case 13: return intent::RestoreFromPanic{};
            case 14: return intent::SetRoute{coin() ? SinkKind::stageWindow : SinkKind::virtualDisplay, coin()};
            case 15: return intent::SetCanvas{coin() ? PixelSize::p720 : PixelSize::p1080};
            case 16: return intent::SaveScene{1 + pick(3)};
            case 17: return intent::RecallScene{1 + pick(3)};
            case 18: return intent::ToggleHold{};
            case 19: return intent::LensToFrontWindow{};
            case 20: return intent::StepLensZoom{};
            case 21: return intent::SpotlightUnderCursor{};
            case 22: return intent::MarkFrontWindowPrivate{};
            default: return intent::AdjustSpotlightSize{coin() ? 1 : -1};
        }
    }

    // Now and then the read fails and comes back empty.
    void changeDesk() {
        // One read in ten yields no displays at all, the case the engine must publish like any
        // other.
        if (pick(10) == 0) {
            m_harness.setDesk({});
            return;
        }
        // d1 is always present at the origin; d2 comes 3 times in 4 to its right, lowered by 0,
        // 100 or 200 pixels so the edges do not always line up, and d3 half the time to the left
        // at x = -1280.
        std::vector<DisplayDescriptor> displays{display("d1", 1, {0, 0, 1920, 1080}, true)};
        if (pick(4) != 0) displays.push_back(display("d2", 2, {1920, double(pick(3) * 100), 1920, 1080}));
        if (coin()) displays.push_back(display("d3", 3, {-1280, 0, 1280, 800}));
        m_harness.setDesk(displays);
    }

    void touch() {
        // x spans -1280 to 4479 (pick gives 0..5759, then 1280 is taken off), covering d3's left
        // edge through d2's right edge at 3840 and beyond, so some points fall on no display; y
        // spans 0..1079.
        const Point point{double(pick(5760) - 1280), double(pick(1080))};
        m_harness.environment.pointer = point;
        m_harness.desktop->pointer = point;
        // The environment and the desktop fake are given the same point; half the time a 400 by
        // 300 front window is placed at that point, else there is none.
        m_harness.desktop->frontWindow = coin() ? std::optional<Rect>(Rect{point.x, point.y, 400, 300}) : std::nullopt;
        static constexpr ActivityInput inputs[] = {ActivityInput::mouseMoved, ActivityInput::mouseDown,
                                                   ActivityInput::mouseUp, ActivityInput::scrolled, ActivityInput::tick};
        m_harness.environment.deliver(inputs[pick(5)]);
    }

    // Only displays in the harness's current desk get frames, each with chance one half, so a
    // frame from a display that was just removed is never delivered.
    void deliverFrames() {
        for (const DisplayDescriptor& d : m_harness.desk) {
            if (coin()) m_harness.capture->deliver(d.id);
        }
    }

    // When the virtual display runs it is interrupted half the time, otherwise the Stage window is
    // closed if it runs; either way the next start of the virtual display then fails with "busy" 1
    // time in 8.
    void disturbOutputs() {
        if (m_harness.displaySink->isRunning() && coin()) {
            m_harness.displaySink->interrupt(VirtualDisplayInterruption::displayRemoved);
        } else if (m_harness.windowSink->isRunning()) {
            m_harness.windowSink->close();
        }
        m_harness.displaySink->state.startError = pick(8) == 0 ? std::optional<std::string>("busy") : std::nullopt;
    }

    EngineHarness& m_harness;
    std::mt19937 m_random;
};

// Read from the core snapshot; the soak loop calls it after each action but before time passes, so
// the set holds the marks in force while the following pictures are drawn.
std::set<DisplayID> neverShared(const EngineHarness& harness) {
    std::set<DisplayID> marked;
    for (const core::DisplayState& state : harness.engine->core().snapshot().displays) {
        if (state.never_share) marked.insert(DisplayID(state.id));
    }
    return marked;
}

// How often the checks of what viewers saw had something to bite on.
struct ViewerChecks {
    std::int64_t capturedBesideSecret = 0;  // captured tiles shown while a display was never-share
    std::int64_t panicShown = 0;            // running outputs found panicked
};

// Checks the pictures each output showed since the last look, then forgets
// all but the one its viewers still see: none shows a display marked
// never-share, and while panicked a running output shows the panic frame.
void checkWhatViewersSaw(EngineHarness& harness, const std::set<DisplayID>& secret, std::int64_t action,
                         ViewerChecks& checks) {
    // Read at check time, after time has passed, so it is the state the last presented picture
    // must match.
    const bool panicked = harness.engine->core().snapshot().air == core::Air::Panic;
    for (FakeOutputState* output : {&harness.displaySink->state, &harness.windowSink->state}) {
        for (const auto& picture : output->presented) {
            for (const RenderTile& tile : drawnFrame(picture).tiles) {
                // Only tiles drawn from a captured surface can leak a display; placeholders and
                // other sources are skipped.
                const auto* captured = std::get_if<tileSource::Surface>(&tile.source);
                if (!captured) continue;
                const auto display = harness.capture->displayOf(*captured->surface);
                // Every captured surface on screen must trace back to a display through the
                // capture fake.
                ASSERT_TRUE(display) << "after action " << action;
                ASSERT_FALSE(secret.contains(*display)) << display->raw << " shown after action " << action;
                // Counted only while some display is marked, so the final total shows the check
                // had something to compare against.
                if (!secret.empty()) ++checks.capturedBesideSecret;
            }
        }
        // A stopped output is left alone: it shows nothing new, and its list may end on a picture
        // from before the panic.
        if (panicked && output->running) {
            ASSERT_FALSE(output->presented.empty()) << "after action " << action;
            ASSERT_EQ(drawnFrame(output->presented.back()).slate, RenderSlate{slate::Panic{}})
                << "after action " << action;
            ++checks.panicShown;
        }
        // Keeps the picture viewers still see, so the next check covers the new presents plus that
        // one, and a running output that presented nothing new still has its panic frame to look
        // at.
        if (!output->presented.empty()) {
            output->presented.erase(output->presented.begin(), output->presented.end() - 1);
        }
    }
}

// The core snapshot carries no slate code, so the expected value takes fromCore's result and fills
// slateCode only on the slate while some output runs; example: air slate with the Stage window
// running gives the engine's current code.
StageSnapshot expectedSnapshot(const EngineHarness& harness) {
    StageSnapshot expected = fromCore(harness.engine->core().snapshot());
    const bool onAir = harness.displaySink->isRunning() || harness.windowSink->isRunning();
    if (expected.air == AirState::slate && onAir) expected.slateCode = harness.engine->slateCode();
    return expected;
}

TEST(StageEngineSoakTest, AnHourOfRandomUseLeavesNothingBehind) {
    LogRecorder recorder;
    EngineHarness harness;
    harness.gpu->drawsKept = 8;
    harness.makeAndStart();
    // A fixed seed, so a failing run can be repeated exactly.
    Presenter presenter(harness, 20240611);

    // 3600 virtual seconds; with pauses of 0.04 to 1.0 s, about 0.52 s on average, the loop runs
    // roughly 6900 actions.
    const double end = harness.scheduler.now() + 3600;
    std::int64_t actions = 0;
    ViewerChecks checks;
    while (harness.scheduler.now() < end) {
        presenter.act();
        // Taken before the advance, while the actions since the last check are the ones that drew
        // the pictures to be checked.
        const std::set<DisplayID> secret = neverShared(harness);
        harness.scheduler.advance(presenter.pause());
        ++actions;
        checkWhatViewersSaw(harness, secret, actions, checks);
        // A fatal assertion inside the helper only leaves the helper; this stops the whole loop.
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_LE(harness.engine->framesInFlightCount(), StageEngine::framesInFlightLimit) << "after action " << actions;
        // The published model must match the core after every action, not only once the loop ends.
        ASSERT_EQ(harness.engine->model.snapshot(), expectedSnapshot(harness)) << "after action " << actions;
    }
    // The hour must really have exercised the picture and its failures.
    EXPECT_GT(harness.gpu->drawCount, 1000);
    // Floors that fail the test when the random hour did not reach the never-share and panic
    // checks often enough to mean anything.
    EXPECT_GT(checks.capturedBesideSecret, 100);
    EXPECT_GT(checks.panicShown, 100);
    const auto lines = recorder.lines();
    // At least one failed draw must have taken the Stage off air during the hour.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& line) {
        return line.text == "Taking the Stage off air: the picture could not be drawn";
    }));

    // Winding down: permission granted, the GPU working and both outputs off, then enough time for
    // one permission poll and the reconcile that follows.
    harness.permission->state = PermissionState::granted;
    harness.gpu->failing = false;
    harness.engine->handle(intent::SetRoute{SinkKind::virtualDisplay, false});
    harness.engine->handle(intent::SetRoute{SinkKind::stageWindow, false});
    harness.scheduler.advance(StageEngine::permissionPollInterval + StageEngine::reconcileDelay);

    EXPECT_EQ(harness.engine->framesInFlightCount(), 0u);
    EXPECT_EQ(harness.capture->surfacesInUseOutsideStore(), 0);
    EXPECT_FALSE(harness.engine->isFrameClockRunning());
    EXPECT_LE(harness.scheduler.pendingCount(), 3u);
    // The last reconcile asks for no capture at all, since nothing is on air.
    EXPECT_TRUE(harness.capture->reconciles.back().empty());
    EXPECT_EQ(harness.engine->model.snapshot(), fromCore(harness.engine->core().snapshot()));
}

}  // namespace
}  // namespace zoriva
