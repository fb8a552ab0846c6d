// The monitor over a fake environment on virtual time: ticks every 0.1 s and
// one-shot cursor flushes run on a ManualScheduler, and the test moves the
// pointer, presses buttons and types between them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "DeskFixture.hpp"
#include "zoriva/control/ActivityMonitor.hpp"
#include "zoriva/control/testing/FakeActivityEnvironment.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"

namespace zoriva {
namespace {

using namespace zoriva::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every emitted signal lands in `signals`, so each test asserts on the exact sequence. Declaration
// order is required: the environment takes the scheduler, and the monitor takes the environment
// and the press log, so each must already exist.
class ActivityMonitorTest : public ::testing::Test {
protected:
    ActivityMonitorTest() {
        // Set before any start, so even the front-window signal that start emits is recorded.
        monitor.onSignal = [this](const ActivitySignal& signal) { signals.push_back(signal); };
    }

    // Drops the front-window signal that start emits, so a test sees only what its own steps
    // cause.
    void startClean() {
        monitor.start(desk());
        signals.clear();
    }

    // Moves the pointer to `point` and reports it at the current time.
    void moveTo(Point point, ActivityInput input = ActivityInput::mouseMoved) {
        environment.pointer = point;
        environment.deliver(input);
    }

    std::vector<activity::Cursor> cursors() const {
        std::vector<activity::Cursor> result;
        for (const auto& signal : signals) {
            if (const auto* cursor = std::get_if<activity::Cursor>(&signal)) result.push_back(*cursor);
        }
        return result;
    }

    ManualScheduler scheduler{100};
    HotkeyPressLog pressLog;
    FakeActivityEnvironment environment{scheduler};
    ActivityMonitor monitor{environment, pressLog};
    std::vector<ActivitySignal> signals;
};

// Start reports the 800x600 front window on the left display and records the pointer at (10,10)
// only as the last seen position, with no Cursor signal. A second start does not install again, so
// installs stays at 1.
TEST_F(ActivityMonitorTest, StartReportsTheFrontWindowButNotThePointer) {
    monitor.start(desk());
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_THAT(signals, ElementsAre(activity::FrontWindow{left.id, Rect{100, 100, 800, 600}}));
    EXPECT_EQ(monitor.reducer().lastSeenCursor, (Point{10, 10}));
    monitor.start(desk());
    EXPECT_EQ(environment.installs, 1);
    EXPECT_EQ(monitor.cursorLocation(), std::pair(left.id, Point{10, 10}));
}

// At 30 signals a second, 200 moves 5 ms apart over one second give about 30 Cursor signals. The
// tolerance of one either way covers where the interval boundaries fall.
TEST_F(ActivityMonitorTest, ContinuousPointerMovesGiveThirtySignalsASecondAndTheLastPosition) {
    startClean();
    // A move every 5 ms for one second.
    for (int step = 1; step <= 200; ++step) {
        scheduler.advance(0.005);
        moveTo({10.0 + step, 10});
    }
    const auto sent = cursors().size();
    EXPECT_GE(sent, 29u);
    EXPECT_LE(sent, 31u);
    // Stopped mid-interval: the last position arrives once, after the rest of the interval.
    scheduler.advance(1);
    moveTo({400, 400});
    scheduler.advance(0.01);
    moveTo({500, 500});
    EXPECT_EQ(cursors().back(), (activity::Cursor{left.id, {400, 400}}));
    scheduler.advance(0.02);
    EXPECT_EQ(cursors().back(), (activity::Cursor{left.id, {400, 400}}));
    scheduler.advance(0.004);
    EXPECT_EQ(cursors().back(), (activity::Cursor{left.id, {500, 500}}));
    scheduler.advance(1);
    const auto all = cursors();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const activity::Cursor& cursor) { return cursor.point == Point{500, 500}; }),
              1);
}

// (4100,10) lies on the virtual display and (3900,10) is nearer it than any physical one, so the
// moves, click and scroll go unreported. Only the button state is sent, and the cursor has no
// location.
TEST_F(ActivityMonitorTest, PointerOnTheVirtualDisplayGivesNothing) {
    startClean();
    moveTo({4100, 10});
    scheduler.advance(0.05);
    moveTo({3900, 10});
    environment.deliver(ActivityInput::mouseDown);
    environment.deliver(ActivityInput::scrolled);
    EXPECT_THAT(signals, ElementsAre(activity::MouseButton{true}));
    EXPECT_EQ(monitor.cursorLocation(), std::nullopt);
}

// The second scroll, 50 ms after the first, falls inside the scroll interval and is dropped. The
// third, 150 ms after the first, is reported.
TEST_F(ActivityMonitorTest, ScrollsFiftyMillisecondsApartCountOnce) {
    startClean();
    environment.deliver(ActivityInput::scrolled);
    scheduler.advance(0.05);
    environment.deliver(ActivityInput::scrolled);
    scheduler.advance(0.1);
    environment.deliver(ActivityInput::scrolled);
    EXPECT_THAT(signals, ElementsAre(activity::Scroll{left.id}, activity::Scroll{left.id}));
}

// A drag while the button is already down reports the pressed button before the position, and
// (2100,50) maps to the right display.
TEST_F(ActivityMonitorTest, DragWithoutADownReportsTheButtonFirst) {
    startClean();
    environment.buttonPressed = true;
    moveTo({2100, 50}, ActivityInput::mouseDragged);
    EXPECT_THAT(signals, ElementsAre(activity::MouseButton{true}, activity::Cursor{right.id, {2100, 50}}));
}

// The mouse-down at (10,10) clicks on the left display. The release that no event delivered is
// noticed from the button state at the next 0.1 s tick.
TEST_F(ActivityMonitorTest, LostButtonUpIsRepairedAtTheNextTick) {
    startClean();
    environment.buttonPressed = true;
    environment.deliver(ActivityInput::mouseDown);
    environment.buttonPressed = false;  // released where no event monitor saw it
    scheduler.advance(0.1);
    EXPECT_THAT(signals, ElementsAre(activity::Click{left.id}, activity::MouseButton{true},
                                     activity::MouseButton{false}));
}

// The first mouse-up is ignored while a button is still down, and the release comes with the
// second one. The front window's move to the right display is reported at the next tick, not at
// the mouse-up.
TEST_F(ActivityMonitorTest, ButtonUpChecksTheButtonsAndTheFrontWindow) {
    startClean();
    environment.buttonPressed = true;
    environment.deliver(ActivityInput::mouseDown);
    environment.deliver(ActivityInput::mouseUp);  // another button still down
    environment.front = observation::Window{Rect{2100, 100, 400, 300}};
    environment.buttonPressed = false;
    environment.deliver(ActivityInput::mouseUp);
    EXPECT_THAT(signals, ElementsAre(activity::Click{left.id}, activity::MouseButton{true},
                                     activity::MouseButton{false}));
    scheduler.advance(0.1);  // the next tick looks at the front window at once
    EXPECT_EQ(signals.back(), ActivitySignal(activity::FrontWindow{right.id, Rect{2100, 100, 400, 300}}));
}

// With the hotkey at t=1 s, a key-down 0.2 s later is still unreported after 0.3 s of ticks. A
// key-down 0.6 s after the hotkey is reported at the next tick.
TEST_F(ActivityMonitorTest, TypingAfterAnOwnHotkeyIsIgnoredThenReported) {
    startClean();
    scheduler.advance(1);
    pressLog.lastPress = scheduler.now();
    scheduler.advance(0.2);
    environment.lastKeyDown = scheduler.now();
    scheduler.advance(0.3);
    EXPECT_THAT(signals, IsEmpty());
    scheduler.advance(0.1);
    environment.lastKeyDown = scheduler.now();  // 0.6 s after the hotkey
    scheduler.advance(0.1);
    EXPECT_THAT(signals, ElementsAre(activity::Key{left.id}));
}

// The window spans x 1500..2500: 420 on the left display (to 1920) and 500 on the right (from
// 2000). So the right display wins at the 0.5 s poll, and nothing is sent at 0.4 s.
TEST_F(ActivityMonitorTest, FrontWindowIsPolledEveryHalfSecond) {
    startClean();
    environment.front = observation::Window{Rect{1500, 100, 1000, 300}};
    scheduler.advance(0.4);
    EXPECT_THAT(signals, IsEmpty());
    scheduler.advance(0.1);
    EXPECT_THAT(signals, ElementsAre(activity::FrontWindow{right.id, Rect{1500, 100, 1000, 300}}));
    // Rearranged so that the left display shows more.
    auto moved = desk();
    // With the right display at x=2300, only 200 of the width stays on it, against 420 on the
    // left. update reports this at once, and the own-process front that follows adds nothing.
    moved[1].frame.x = 2300;
    monitor.update(moved);
    EXPECT_EQ(signals.back(), ActivitySignal(activity::FrontWindow{left.id, Rect{1500, 100, 1000, 300}}));
    environment.front = observation::OwnProcess{};
    environment.deliver(ActivityInput::frontChanged);
    EXPECT_EQ(signals.size(), 2u);
}

// Signals raised inside a handler, here the release caused by stopping during the click, wait
// until it returns. So every call runs at depth 1, in the order click, press, release.
TEST_F(ActivityMonitorTest, SignalsCausedByAHandlerArriveAfterItReturnsInOrder) {
    startClean();
    std::vector<std::string> trace;
    int depth = 0;
    monitor.onSignal = [&](const ActivitySignal& signal) {
        ++depth;
        std::ostringstream text;
        text << signal << " at depth " << depth;
        trace.push_back(text.str());
        if (std::holds_alternative<activity::Click>(signal)) monitor.stop();  // releases the button
        --depth;
    };
    environment.deliver(ActivityInput::mouseDown);
    EXPECT_THAT(trace, ElementsAre(::testing::StartsWith("click"), ::testing::StartsWith("mouseButton"),
                                   ::testing::StartsWith("mouseButton")));
    for (const auto& line : trace) EXPECT_THAT(line, ::testing::EndsWith("at depth 1"));
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_FALSE(environment.isInstalled());
}

// Stop releases the held button, and ticks after it emit nothing. An update while stopped still
// replaces the desk, and a restart reports the front window afresh.
TEST_F(ActivityMonitorTest, StoppedMonitorHandlesNothingAndRestartsClean) {
    startClean();
    environment.deliver(ActivityInput::mouseDown);
    monitor.stop();
    EXPECT_EQ(signals.back(), ActivitySignal(activity::MouseButton{false}));
    signals.clear();
    scheduler.advance(1);
    EXPECT_THAT(signals, IsEmpty());
    monitor.update({left});
    EXPECT_EQ(monitor.reducer().desk.physical.size(), 1u);
    monitor.start(desk());
    EXPECT_THAT(signals, ElementsAre(activity::FrontWindow{left.id, Rect{100, 100, 800, 600}}));
}

}  // namespace
}  // namespace zoriva
