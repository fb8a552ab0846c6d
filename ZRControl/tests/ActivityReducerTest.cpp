#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DeskFixture.hpp"
#include "zoriva/control/ActivityReducer.hpp"

namespace zoriva {
namespace {

using namespace zoriva::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Signals = std::vector<ActivitySignal>;

class ActivityReducerTest : public ::testing::Test {
protected:
    ActivityReducerTest() { reducer.setDisplays(desk()); }

    // Puts the front window on the left display.
    void frontOnLeft() { reducer.frontWindowObserved(observation::Window{Rect{100, 100, 800, 600}}); }

    ActivityReducer reducer;
};

TEST_F(ActivityReducerTest, PointerIsThrottledAndNeverRepeated) {
    EXPECT_EQ(reducer.cursorMoved({10, 10}, 1.0), (ActivityReducer::CursorOutcome{{activity::Cursor{left.id, {10, 10}}}, {}}));
    const auto held = reducer.cursorMoved({20, 10}, 1.01);
    EXPECT_THAT(held.signals, IsEmpty());
    ASSERT_TRUE(held.flushDelay);
    EXPECT_NEAR(*held.flushDelay, 1.0 / 30 - 0.01, 1e-12);
    EXPECT_TRUE(reducer.cursorIsPending);
    EXPECT_EQ(reducer.lastSeenCursor, (Point{20, 10}));
    // A full interval later the slot is free again, even with rounding in the sum.
    EXPECT_THAT(reducer.cursorMoved({20, 10}, 1.0 + 1.0 / 30 - 1e-10).signals,
                ElementsAre(activity::Cursor{left.id, {20, 10}}));
    EXPECT_THAT(reducer.cursorMoved({20, 10}, 2.0).signals, IsEmpty());  // same place
    EXPECT_THAT(reducer.cursorMoved({4100, 10}, 3.0).signals, IsEmpty());  // the virtual display
    // A clock that went backwards does not hold the pointer back.
    EXPECT_THAT(reducer.cursorMoved({30, 10}, 2.5).signals, ElementsAre(activity::Cursor{left.id, {30, 10}}));
}

TEST_F(ActivityReducerTest, ScrollsAtMostTenTimesASecond) {
    EXPECT_THAT(reducer.scrolled({10, 10}, 1.0), ElementsAre(activity::Scroll{left.id}));
    EXPECT_THAT(reducer.scrolled({10, 10}, 1.05), IsEmpty());
    EXPECT_THAT(reducer.scrolled({2100, 10}, 1.15), ElementsAre(activity::Scroll{right.id}));
    EXPECT_THAT(reducer.scrolled({4100, 10}, 2.0), IsEmpty());
}

TEST_F(ActivityReducerTest, ClickReportsTheDisplayAndTheButtonOnce) {
    EXPECT_THAT(reducer.mouseDown({2100, 10}),
                ElementsAre(activity::Click{right.id}, activity::MouseButton{true}));
    EXPECT_THAT(reducer.mouseDown({10, 10}), ElementsAre(activity::Click{left.id}));
    EXPECT_THAT(reducer.mouseDown({4100, 10}), IsEmpty());
    EXPECT_THAT(reducer.stop(), ElementsAre(activity::MouseButton{false}));
    EXPECT_THAT(reducer.stop(), IsEmpty());
}

TEST_F(ActivityReducerTest, KeysAreExaminedOnceSettledAndAttributedToTheFrontWindow) {
    frontOnLeft();
    const std::optional<double> noHotkey;
    EXPECT_THAT(reducer.keyPoll(10.0, 100, noHotkey), IsEmpty());  // starts the clock at 10.03
    // Pressed at 10.05: too fresh at 10.06, examined at 10.1.
    EXPECT_THAT(reducer.keyPoll(10.06, 0.01, noHotkey), IsEmpty());
    EXPECT_THAT(reducer.keyPoll(10.1, 0.05, noHotkey), ElementsAre(activity::Key{left.id}));
    // The same press is not reported twice.
    EXPECT_THAT(reducer.keyPoll(10.2, 0.15, noHotkey), IsEmpty());
    EXPECT_THAT(reducer.keyPoll(10.3, std::numeric_limits<double>::infinity(), noHotkey), IsEmpty());
    EXPECT_THAT(reducer.keyPoll(10.3, 0.05, noHotkey), IsEmpty());  // no time passed
}

TEST_F(ActivityReducerTest, KeysRightAfterAnOwnHotkeyAreIgnored) {
    frontOnLeft();
    reducer.keyPoll(20.0, 100, std::nullopt);
    const double hotkey = 20.0;
    // A key-down 0.2 s after the hotkey, seen 0.05 s later.
    EXPECT_THAT(reducer.keyPoll(20.25, 0.05, hotkey), IsEmpty());
    // One 0.6 s after it.
    EXPECT_THAT(reducer.keyPoll(20.3, 0.2, hotkey), IsEmpty());
    EXPECT_THAT(reducer.keyPoll(20.65, 0.05, hotkey), ElementsAre(activity::Key{left.id}));
}

TEST_F(ActivityReducerTest, NoKeysWhileTheApplicationIsFrontOrNoFrontDisplayIsKnown) {
    reducer.keyPoll(0, 100, std::nullopt);
    EXPECT_THAT(reducer.keyPoll(0.1, 0.05, std::nullopt), IsEmpty());  // no front window yet
    frontOnLeft();
    EXPECT_THAT(reducer.frontWindowObserved(observation::OwnProcess{}), IsEmpty());
    EXPECT_THAT(reducer.keyPoll(0.2, 0.05, std::nullopt), IsEmpty());
    // The last front window stays what it was.
    EXPECT_EQ(reducer.front, (ActivityReducer::FrontState{left.id, Rect{100, 100, 800, 600}}));
    EXPECT_THAT(reducer.frontWindowObserved(observation::Window{Rect{100, 100, 800, 600}}), IsEmpty());
    EXPECT_THAT(reducer.keyPoll(0.3, 0.05, std::nullopt), ElementsAre(activity::Key{left.id}));
}

TEST_F(ActivityReducerTest, FrontWindowAcrossTwoDisplaysFollowsTheLargerPart) {
    const Rect spanning{1500, 100, 1000, 300};  // 420 on the left, 500 on the right
    EXPECT_THAT(reducer.frontWindowObserved(observation::Window{spanning}),
                ElementsAre(activity::FrontWindow{right.id, spanning}));
    EXPECT_THAT(reducer.frontWindowObserved(observation::Window{spanning}), IsEmpty());

    // Move the right display away: the left one now shows more.
    auto moved = desk();
    moved[1].frame.x = 2300;
    EXPECT_THAT(reducer.setDisplays(moved), ElementsAre(activity::FrontWindow{left.id, spanning}));
    EXPECT_THAT(reducer.setDisplays(moved), IsEmpty());
    // Off every display: the display becomes absent, once.
    moved[0].frame.x = -5000;
    moved[1].frame.x = 9000;
    EXPECT_THAT(reducer.setDisplays(moved), ElementsAre(activity::FrontWindow{std::nullopt, spanning}));
    EXPECT_THAT(reducer.setDisplays(moved), IsEmpty());

    EXPECT_THAT(reducer.frontWindowObserved(observation::Window{}),
                ElementsAre(activity::FrontWindow{std::nullopt, std::nullopt}));
    EXPECT_THAT(reducer.setDisplays(desk()), IsEmpty());
}

TEST_F(ActivityReducerTest, StopForgetsEverythingButTuningAndDesk) {
    reducer.tuning.scrollInterval = 1;
    reducer.cursorMoved({10, 10}, 1);
    reducer.scrolled({10, 10}, 1);
    frontOnLeft();
    reducer.keyPoll(1, 5, std::nullopt);
    reducer.stop();
    ActivityReducer fresh;
    fresh.tuning.scrollInterval = 1;
    fresh.setDisplays(desk());
    EXPECT_EQ(reducer, fresh);
}

}  // namespace
}  // namespace zoriva
