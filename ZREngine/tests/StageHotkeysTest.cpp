/*
 * Tests StageHotkeys against fakes. A rebind that works is registered with the HotkeyCenter,
 * stored under the settings key and read back by a fresh instance, while a refused one puts the
 * earlier registrations back and stores nothing. A conflict with another application is kept
 * beside the accepted binding, suspending removes every registration, and an unreadable stored
 * record is moved aside so the defaults are used. The fixture counts each onChange call to show
 * when a change is announced.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineFakes.hpp"
#include "zoriva/control/PresenterKeys.hpp"
#include "zoriva/engine/StageHotkeys.hpp"
#include "zoriva/foundation/LogRecorder.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Control plus option; combinations with these modifiers pass the modifier check unless something
// else already claims them.
const auto stageModifiers = HotkeyModifiers::control | HotkeyModifiers::option;
// The slot in the binding list used for rebinding; the expectations below show its intent is
// ToggleHold.
constexpr std::size_t holdIndex = 35;

class StageHotkeysTest : public ::testing::Test {
protected:
    StageHotkeysTest() {
        // Counts every change notification so each test can check how many start and rebind
        // announce.
        hotkeys.onChange = [this] { ++changes; };
    }

    ManualScheduler clock;
    HotkeyPressLog pressLog;
    FakeHotkeySystem system;
    // Members are built in declaration order, so the fake system, clock and press log exist before
    // the center, and the center and settings exist before the hotkeys.
    HotkeyCenter center{system, clock, pressLog};
    MemorySettingsStore settings;
    StageHotkeys hotkeys{center, settings};
    int changes = 0;
};

TEST_F(StageHotkeysTest, ANewCombinationIsRegisteredKeptAndReadAtTheNextStart) {
    hotkeys.start();
    EXPECT_EQ(hotkeys.rebind(holdIndex, {KeyCode::j, stageModifiers}), std::nullopt);
    EXPECT_EQ(center.registeredBindings()[holdIndex], HotkeyBinding(KeyCode::j, stageModifiers, intent::ToggleHold{}));
    EXPECT_EQ(changes, 2);
    const auto stored = settings.string(StageHotkeys::settingsKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_THAT(presenterKeys::decode(*stored).chosen,
                ElementsAre(HotkeyBinding(KeyCode::j, stageModifiers, intent::ToggleHold{})));

    // A second center and StageHotkeys over the same settings store act as the next launch, which
    // must load the stored binding.
    HotkeyCenter later(system, clock, pressLog);
    StageHotkeys again(later, settings);
    again.start();
    EXPECT_EQ(again.bindings(), hotkeys.bindings());
}

TEST_F(StageHotkeysTest, ACombinationThatCannotWorkLeavesTheBindingAsItWas) {
    hotkeys.start();
    const HotkeyBinding console(KeyCode::f1, stageModifiers, intent::ToggleHold{});
    // Makes the fake system report the console combination as a server action, so rebinding to it
    // is a system-shortcut conflict.
    system.serverActions = {console.combination()};
    // One case per refusal: a system shortcut, a combination another binding already holds, and a
    // key without modifiers. Each conflict's last field is false here.
    const struct {
        KeyCombination combination;
        HotkeyConflict expected;
    } cases[] = {
        {console.combination(), {console, conflict::SystemShortcut{}, false}},
        {{KeyCode::one, stageModifiers}, {HotkeyBinding(KeyCode::one, stageModifiers, intent::ToggleHold{}), conflict::Duplicate{}, false}},
        {{KeyCode::j, {}}, {HotkeyBinding(KeyCode::j, {}, intent::ToggleHold{}), conflict::MissingModifier{}, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hotkeys.rebind(holdIndex, c.combination), c.expected) << c.combination;
        // After each refusal both the bindings and the registrations equal the defaults again, so
        // nothing is left half changed.
        EXPECT_EQ(hotkeys.bindings(), HotkeyCenter::defaultBindings());
        EXPECT_EQ(center.registeredBindings(), HotkeyCenter::defaultBindings()) << "registered again as they were";
    }
    // Only start announced a change; no refused rebind does.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(settings.string(StageHotkeys::settingsKey), std::nullopt);
}

TEST_F(StageHotkeysTest, AKeyAnotherApplicationAlsoUsesIsKeptWithItsConflict) {
    hotkeys.start();
    // The fake reports this combination as used by another application, which does not stop the
    // rebind.
    system.otherApplications = {{KeyCode::j, stageModifiers}};
    EXPECT_EQ(hotkeys.rebind(holdIndex, {KeyCode::j, stageModifiers}), std::nullopt);
    // This conflict's last field is true, unlike the refused cases, and it is listed by
    // conflicts() while the binding stays in place.
    EXPECT_THAT(hotkeys.conflicts(), ElementsAre(HotkeyConflict{hotkeys.bindings()[holdIndex],
                                                                conflict::OtherApplication{}, true}));
}

TEST_F(StageHotkeysTest, WhileSuspendedNothingIsRegistered) {
    hotkeys.start();
    // Suspending unregisters every binding; resuming registers the defaults again.
    hotkeys.suspend(true);
    EXPECT_THAT(center.registeredBindings(), IsEmpty());
    hotkeys.suspend(false);
    EXPECT_EQ(center.registeredBindings(), HotkeyCenter::defaultBindings());
}

TEST_F(StageHotkeysTest, AnUnreadableRecordIsKeptAsideAndTheDefaultsUsed) {
    // Created before start so it records the error line that start logs.
    const LogRecorder log;
    // A stored record without "modifiers", as the expected log text says.
    settings.setString(StageHotkeys::settingsKey, "[{\"key\": 4}]");
    hotkeys.start();
    EXPECT_EQ(hotkeys.bindings(), HotkeyCenter::defaultBindings());
    // The unreadable text is copied unchanged under the aside key before the defaults are used.
    EXPECT_EQ(settings.string("hotkeys.bindings.v1.unreadable"), "[{\"key\": 4}]");
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{"hotkeys", LogLevel::error,
                                                 "The chosen hotkeys were not readable (missing \"modifiers\"); kept "
                                                 "them as hotkeys.bindings.v1.unreadable and use the default keys"}));
}

}  // namespace
}  // namespace zoriva
