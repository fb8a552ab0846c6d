/*
 * Checks the functions that turn hotkey bindings and their conflicts into lines of the key list.
 * keymapEntries pairs each binding with its display string and, where a conflict names that
 * binding, the words for the conflict. conflictWords picks those words from the reason and from
 * whether the key is still registered. refusalWords writes why a newly recorded combination was
 * not kept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/widgets/KeymapEntries.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

TEST(KeymapEntries, EachBindingWithItsKeysAndTheWordsOfItsConflict) {
    const HotkeyBinding goLive(KeyCode::returnKey, HotkeyModifiers::control | HotkeyModifiers::option,
                               intent::ToggleLive{}, "Go live or back to the slate");
    // hud is built without a title, yet its entry expects "Show or hide the HUD", so keymapEntries
    // must supply a title for ToggleHUD itself.
    const HotkeyBinding hud(KeyCode::grave, HotkeyModifiers::control | HotkeyModifiers::option, intent::ToggleHUD{});
    const HotkeyBinding panic(KeyCode::escape, HotkeyModifiers{}, intent::Panic{}, "Panic");
    // goLive appears in no conflict, so its entry carries std::nullopt where the others carry
    // words.
    const std::vector<HotkeyConflict> conflicts{
        {hud, conflict::OtherApplication{}, false},
        {panic, conflict::MissingModifier{}, false},
    };
    // ElementsAre checks order, so entries must come out in the order the bindings were given.
    EXPECT_THAT(keymapEntries({goLive, hud, panic}, conflicts),
                ElementsAre(KeymapEntry{"Go live or back to the slate", goLive.displayString(), std::nullopt},
                            KeymapEntry{"Show or hide the HUD", hud.displayString(), "Taken by another application"},
                            KeymapEntry{"Panic", panic.displayString(), "Needs Ctrl, Alt or Super"}));
}

TEST(KeymapEntries, ConflictWordsSayWhetherTheKeyStillWorks) {
    const HotkeyBinding binding(KeyCode::grave, HotkeyModifiers::control, intent::ToggleHUD{});
    // Only SystemShortcut reads differently by isRegistered: a key still registered is "Also a
    // desktop shortcut", one that is not is "Taken by the system".
    const struct {
        HotkeyConflict::Reason reason;
        bool isRegistered;
        std::string expected;
    } cases[] = {
        {conflict::Refused{10}, false, "Refused by the X server"},
        {conflict::MissingModifier{}, false, "Needs Ctrl, Alt or Super"},
        {conflict::Duplicate{}, false, "Used twice"},
        {conflict::SystemShortcut{}, true, "Also a desktop shortcut"},
        {conflict::SystemShortcut{}, false, "Taken by the system"},
        {conflict::OtherApplication{}, false, "Taken by another application"},
    };
    for (const auto& c : cases) {
        // reasonName labels a failing case by its reason, since every case uses the same binding.
        EXPECT_EQ(conflictWords({binding, c.reason, c.isRegistered}), c.expected) << reasonName(c.reason);
    }
}

TEST(KeymapEntries, RefusedKeysSayWhichKeysAndWhy) {
    const auto ctrlAlt = HotkeyModifiers::control | HotkeyModifiers::option;
    const HotkeyBinding console(KeyCode::f1, ctrlAlt, intent::ToggleHold{});
    const HotkeyBinding one(KeyCode::one, ctrlAlt, intent::ToggleHold{});
    const HotkeyBinding bare(KeyCode::j, {}, intent::ToggleHold{});
    // The combination is written as displayed, then "not kept:" and a lower-case reason; Duplicate
    // reads "already used by another key" here, not "Used twice".
    EXPECT_EQ(refusalWords({console, conflict::SystemShortcut{}, false}), "Ctrl+Alt+F1 not kept: taken by the system");
    EXPECT_EQ(refusalWords({one, conflict::Duplicate{}, false}), "Ctrl+Alt+1 not kept: already used by another key");
    EXPECT_EQ(refusalWords({bare, conflict::MissingModifier{}, false}), "J not kept: needs Ctrl, Alt or Super");
}

}  // namespace
}  // namespace zoriva
