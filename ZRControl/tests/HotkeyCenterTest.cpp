/*
 * Drives HotkeyCenter against FakeHotkeySystem. registerBindings hands each binding to the system
 * and returns the bindings that were not registered. It records a conflict reason for each
 * binding, noting whether that binding still works. A press the system reports is turned into an
 * intent through onIntent and its time is stored in HotkeyPressLog, while unknown identifiers are
 * passed on. Registering again replaces everything, and destroying the center unregisters and
 * detaches.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/control/HotkeyCenter.hpp"
#include "zoriva/control/testing/FakeHotkeySystem.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeHotkeySystem;

const auto actionModifiers = HotkeyModifiers::control | HotkeyModifiers::option;
const HotkeyBinding panic(KeyCode::escape, actionModifiers, intent::Panic{});
const HotkeyBinding hold(KeyCode::h, actionModifiers, intent::ToggleHold{});

class HotkeyCenterTest : public ::testing::Test {
protected:
    // onIntent is set before any test registers, so every dispatched press lands in intents.
    HotkeyCenterTest() {
        center.onIntent = [this](const UserIntent& intent) { intents.push_back(intent); };
    }

    // The scheduler starts at 50, so advancing 2 makes a press record time 52.
    ManualScheduler clock{50};
    HotkeyPressLog pressLog;
    FakeHotkeySystem system;
    // The center holds the clock, press log and system it is given, so they are declared, and
    // therefore constructed, before it.
    HotkeyCenter center{system, clock, pressLog};
    std::vector<UserIntent> intents;
};

TEST_F(HotkeyCenterTest, RegistersTheDefaultsAndTurnsPressesIntoIntents) {
    // An empty result means every one of the 41 defaults was registered, one system entry each.
    EXPECT_THAT(center.registerBindings(HotkeyCenter::defaultBindings()), IsEmpty());
    EXPECT_EQ(center.registeredBindings(), HotkeyCenter::defaultBindings());
    EXPECT_EQ(system.registered.size(), 41u);

    clock.advance(2);
    EXPECT_TRUE(system.press({KeyCode::h, actionModifiers}));
    EXPECT_THAT(intents, ElementsAre(UserIntent(intent::ToggleHold{})));
    EXPECT_EQ(pressLog.lastPress, 52);
    // An identifier the center never registered returns false, so the press goes on to others and
    // adds no intent.
    EXPECT_FALSE(system.onPressed(999999));  // not ours: passed on
    EXPECT_EQ(intents.size(), 1u);
}

// Shift alone or no modifier is refused with MissingModifier. A function key needs no such
// modifier, and Command alone counts as enough.
TEST_F(HotkeyCenterTest, NeedsControlOptionOrCommandExceptOnFunctionKeys) {
    const HotkeyBinding shiftA(KeyCode::a, HotkeyModifiers::shift, intent::Panic{});
    const HotkeyBinding bareA(KeyCode::a, {}, intent::Panic{});
    const HotkeyBinding shiftF5(KeyCode::f5, HotkeyModifiers::shift, intent::GoLive{});
    const HotkeyBinding commandA(KeyCode::a, HotkeyModifiers::command, intent::GoToSlate{});
    EXPECT_THAT(center.registerBindings({shiftA, bareA, shiftF5, commandA}), ElementsAre(shiftA, bareA));
    EXPECT_THAT(center.conflicts(), ElementsAre(HotkeyConflict{shiftA, conflict::MissingModifier{}, false},
                                                HotkeyConflict{bareA, conflict::MissingModifier{}, false}));
    EXPECT_THAT(center.registeredBindings(), ElementsAre(shiftF5, commandA));
}

// The first binding of a combination wins and is the one a press dispatches; the later one is
// returned and reported as Duplicate.
TEST_F(HotkeyCenterTest, SecondBindingOfACombinationIsADuplicate) {
    const HotkeyBinding other(KeyCode::escape, actionModifiers, intent::Quit{});
    EXPECT_THAT(center.registerBindings({panic, other}), ElementsAre(other));
    EXPECT_THAT(center.conflicts(), ElementsAre(HotkeyConflict{other, conflict::Duplicate{}, false}));
    EXPECT_TRUE(system.press(panic.combination()));
    EXPECT_THAT(intents, ElementsAre(UserIntent(intent::Panic{})));
}

// Combinations other programs or the system also use are still registered, so the conflict flag is
// true. Panic is in both lists yet is reported as SystemShortcut, so that reason wins over
// OtherApplication.
TEST_F(HotkeyCenterTest, SharedCombinationsStillWorkButAreReported) {
    system.systemShortcuts = {panic.combination()};
    system.otherApplications = {panic.combination(), hold.combination()};
    EXPECT_THAT(center.registerBindings({panic, hold}), ElementsAre(panic, hold));
    EXPECT_THAT(center.conflicts(), ElementsAre(HotkeyConflict{panic, conflict::SystemShortcut{}, true},
                                                HotkeyConflict{hold, conflict::OtherApplication{}, true}));
    EXPECT_THAT(center.registeredBindings(), ElementsAre(panic, hold));
}

// A combination the server keeps, and a system shortcut refused as taken, are both reported as
// SystemShortcut with false. Neither is registered, so pressing the scene keys dispatches nothing.
TEST_F(HotkeyCenterTest, CombinationsTheSystemKeepsAreNeverRegistered) {
    const HotkeyBinding scene(KeyCode::f1, actionModifiers, intent::RecallScene{1});
    system.serverActions = {scene.combination()};
    system.systemShortcuts = {panic.combination()};
    system.refusals = {{panic.combination(), HotkeySystem::takenStatus}};  // the desktop grabbed it
    EXPECT_THAT(center.registerBindings({scene, panic, hold}), ElementsAre(scene, panic));
    EXPECT_THAT(center.conflicts(), ElementsAre(HotkeyConflict{scene, conflict::SystemShortcut{}, false},
                                                HotkeyConflict{panic, conflict::SystemShortcut{}, false}));
    EXPECT_THAT(center.registeredBindings(), ElementsAre(hold));
    EXPECT_FALSE(system.press(scene.combination()));
}

// Any other refusal status is kept in Refused. With handlerWorks false, every registration fails
// with -9868, the value reported for noHandlerStatus. The second call also drops the first call's
// registered bindings and conflicts.
TEST_F(HotkeyCenterTest, RefusedRegistrationsKeepTheirStatus) {
    system.refusals = {{hold.combination(), -9878}};
    EXPECT_THAT(center.registerBindings({panic, hold}), ElementsAre(hold));
    EXPECT_THAT(center.conflicts(), ElementsAre(HotkeyConflict{hold, conflict::Refused{-9878}, false}));
    system.handlerWorks = false;
    EXPECT_THAT(center.registerBindings({panic}), ElementsAre(panic));
    EXPECT_THAT(center.conflicts(), ElementsAre(HotkeyConflict{panic, conflict::Refused{-9868}, false}));
    EXPECT_THAT(center.registeredBindings(), IsEmpty());
}

// Each registerBindings call with conflicts writes one info line on "hotkeys", listing display
// string and reason in input order; the doubled panic appears once as duplicate. The second call
// has no conflicts, so it adds no line.
TEST_F(HotkeyCenterTest, LogsTheConflictsOncePerRegistration) {
    const LogRecorder log;
    const HotkeyBinding shiftA(KeyCode::a, HotkeyModifiers::shift, intent::Panic{});
    const HotkeyBinding liveToggle(KeyCode::space, actionModifiers | HotkeyModifiers::shift, intent::ToggleLive{});
    system.systemShortcuts = {liveToggle.combination()};
    system.refusals = {{hold.combination(), -9868}};
    center.registerBindings({shiftA, liveToggle, hold, panic, panic});
    center.registerBindings({panic});
    EXPECT_THAT(
        log.lines(),
        ElementsAre(LogLine{
            "hotkeys", LogLevel::info,
            "Hotkey conflicts: Shift+A missingModifier, Ctrl+Alt+Shift+Space systemShortcut, "
            "Ctrl+Alt+H refused(-9868), Ctrl+Alt+Esc duplicate"}));
}

// Re-registering first removes the old entries, so the system holds one, under a larger
// identifier. The old identifier no longer dispatches. unregisterAll empties both the center's
// list and the system.
TEST_F(HotkeyCenterTest, RegisteringAgainReplacesTheBindingsWithNewIdentifiers) {
    center.registerBindings({panic});
    const auto firstID = system.registered.begin()->first;
    center.registerBindings({hold});
    ASSERT_EQ(system.registered.size(), 1u);
    EXPECT_GT(system.registered.begin()->first, firstID);
    EXPECT_FALSE(system.onPressed(firstID));
    EXPECT_THAT(center.registeredBindings(), ElementsAre(hold));
    center.unregisterAll();
    EXPECT_THAT(center.registeredBindings(), IsEmpty());
    EXPECT_TRUE(system.registered.empty());
}

// Leaving the scope destroys the center, which must remove its registrations and clear the
// system's onPressed callback.
TEST(HotkeyCenter, DestroyingItUnregistersAndDetaches) {
    ManualScheduler clock;
    HotkeyPressLog pressLog;
    FakeHotkeySystem system;
    {
        HotkeyCenter center(system, clock, pressLog);
        center.registerBindings({panic});
    }
    EXPECT_TRUE(system.registered.empty());
    EXPECT_FALSE(system.onPressed);
}

}  // namespace
}  // namespace zoriva
