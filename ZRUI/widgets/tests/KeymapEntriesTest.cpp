#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/widgets/KeymapEntries.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

TEST(KeymapEntries, EachBindingWithItsKeysAndTheWordsOfItsConflict) {
    const HotkeyBinding goLive(KeyCode::returnKey, HotkeyModifiers::control | HotkeyModifiers::option,
                               intent::ToggleLive{}, "Go live or back to the slate");
    const HotkeyBinding hud(KeyCode::grave, HotkeyModifiers::control | HotkeyModifiers::option, intent::ToggleHUD{});
    const HotkeyBinding panic(KeyCode::escape, HotkeyModifiers{}, intent::Panic{}, "Panic");
    const std::vector<HotkeyConflict> conflicts{
        {hud, conflict::OtherApplication{}, false},
        {panic, conflict::MissingModifier{}, false},
    };
    EXPECT_THAT(keymapEntries({goLive, hud, panic}, conflicts),
                ElementsAre(KeymapEntry{"Go live or back to the slate", goLive.displayString(), std::nullopt},
                            KeymapEntry{"Show or hide the HUD", hud.displayString(), "Taken by another application"},
                            KeymapEntry{"Panic", panic.displayString(), "Needs Ctrl, Alt or Super"}));
}

TEST(KeymapEntries, ConflictWordsSayWhetherTheKeyStillWorks) {
    const HotkeyBinding binding(KeyCode::grave, HotkeyModifiers::control, intent::ToggleHUD{});
    const struct {
        HotkeyConflict::Reason reason;
        bool isRegistered;
        std::string expected;
    } cases[] = {
        {conflict::Refused{10}, false, "Refused by the X server"},
        {conflict::MissingModifier{}, false, "Needs Ctrl, Alt or Super"},
        {conflict::Duplicate{}, false, "Used twice"},
        {conflict::SystemShortcut{}, true, "Also a desktop shortcut"},
        {conflict::SystemShortcut{}, false, "Taken by a desktop shortcut"},
        {conflict::OtherApplication{}, false, "Taken by another application"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conflictWords({binding, c.reason, c.isRegistered}), c.expected) << reasonName(c.reason);
    }
}

}  // namespace
}  // namespace zoriva
