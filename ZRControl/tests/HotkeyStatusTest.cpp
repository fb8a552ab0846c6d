/*
 * hotkeyStatuses gives each binding its display string, title and a state word, in the order of
 * the bindings given. A binding with no conflict is "registered". A taken refusal and a binding
 * another program also uses both read "taken", another refusal shows its status, and the other
 * reasons give their names. Statuses convert to JSON with keys, title and state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zoriva/control/HotkeyStatus.hpp"
#include "zoriva/control/HotkeySystem.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

TEST(HotkeyStatus, SaysForEachBindingWhetherItIsRegisteredOrTaken) {
    const auto ctrlAlt = HotkeyModifiers::control | HotkeyModifiers::option;
    const HotkeyBinding one(KeyCode::one, ctrlAlt, intent::SpotlightNumber{1});
    const HotkeyBinding two(KeyCode::two, ctrlAlt, intent::SpotlightNumber{2});
    const HotkeyBinding panic(KeyCode::escape, ctrlAlt, intent::Panic{});
    const HotkeyBinding hold(KeyCode::h, ctrlAlt, intent::ToggleHold{});
    const HotkeyBinding plain(KeyCode::a, HotkeyModifiers{}, intent::Quit{});
    const HotkeyBinding console(KeyCode::f1, ctrlAlt, intent::RecallScene{1});
    const std::vector<HotkeyConflict> conflicts{
        {two, conflict::Refused{HotkeySystem::takenStatus}, false},
        {panic, conflict::OtherApplication{}, true},
        {hold, conflict::Refused{HotkeySystem::noHandlerStatus}, false},
        {plain, conflict::MissingModifier{}, false},
        {console, conflict::SystemShortcut{}, false},
    };
    // The conflicts list is searched per binding, so its order does not affect the output; "one"
    // has no entry and reads "registered".
    const auto statuses = hotkeyStatuses({one, two, panic, hold, plain, console}, conflicts);
    EXPECT_THAT(
        statuses,
        ElementsAre(HotkeyStatus{"Ctrl+Alt+1", "Spotlight display 1", "registered"},
                    HotkeyStatus{"Ctrl+Alt+2", "Spotlight display 2", "taken"},
                    HotkeyStatus{"Ctrl+Alt+Esc", "Panic: blank everything", "taken"},
                    HotkeyStatus{"Ctrl+Alt+H", "Hold or release the picture", "refused(-9868)"},
                    HotkeyStatus{"A", "Quit Zoriva", "missingModifier"},
                    HotkeyStatus{"Ctrl+Alt+F1", "Recall scene 1", "systemShortcut"}));
    // Both sides are JSON values, so they compare by content and the key order in the literal does
    // not matter.
    EXPECT_EQ(nlohmann::json(statuses[1]),
              nlohmann::json::parse(
                  R"({"keys": "Ctrl+Alt+2", "title": "Spotlight display 2", "state": "taken"})"));
}

}  // namespace
}  // namespace zoriva
