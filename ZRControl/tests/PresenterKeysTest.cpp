/*
 * Stores only the changes a presenter made to the default bindings. changes picks the bindings
 * that differ from the defaults, encode and decode pass them through text with a refusal message
 * on failure, and apply lays them back over the defaults. ruledOut reports why a combination
 * cannot be given to one binding, by index.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/control/HotkeyCenter.hpp"
#include "zoriva/control/PresenterKeys.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const auto chosenModifiers = HotkeyModifiers::control | HotkeyModifiers::option;

TEST(PresenterKeys, KeepsOnlyTheChangedBindingsAndPutsThemBackInPlace) {
    const auto& defaults = HotkeyCenter::defaultBindings();
    auto bindings = defaults;
    // Index 35 is the default Ctrl+Alt+H hold binding; only its key changes.
    bindings[35].key = KeyCode::j;  // hold
    // The result holds the whole changed binding, modifiers and intent included, not just the new
    // key.
    const auto chosen = presenterKeys::changes(defaults, bindings);
    EXPECT_THAT(chosen, ElementsAre(HotkeyBinding(KeyCode::j, chosenModifiers, intent::ToggleHold{})));
    const auto reading = presenterKeys::decode(presenterKeys::encode(chosen));
    // An empty refusal means the text decoded; apply must then rebuild the edited list with J in
    // place of H at index 35.
    EXPECT_EQ(reading.refusal, "");
    EXPECT_EQ(presenterKeys::apply(defaults, reading.chosen), bindings);
    EXPECT_THAT(presenterKeys::changes(defaults, defaults), IsEmpty());
}

// No default has the Quit intent, so apply drops that binding and the defaults come back
// unchanged.
TEST(PresenterKeys, AChosenBindingWithoutADefaultIsLeftOut) {
    const HotkeyBinding quit(KeyCode::q, chosenModifiers, intent::Quit{});
    EXPECT_EQ(presenterKeys::apply(HotkeyCenter::defaultBindings(), {quit}), HotkeyCenter::defaultBindings());
}

// Text that is not a JSON list gives "not a list of bindings". Errors inside a binding reuse the
// DecodingError messages. On any refusal the chosen list is empty.
TEST(PresenterKeys, RefusesStoredTextItCannotRead) {
    const struct {
        const char* text;
        const char* refusal;
    } cases[] = {
        {"", "not a list of bindings"},
        {"{\"key\": 4}", "not a list of bindings"},
        {"[{\"key\": 4, \"modifiers\": [\"control\"], \"intent\": \"fly\"}]", "Unknown intent \"fly\""},
        {"[{\"key\": 4, \"modifiers\": [\"hyper\"], \"intent\": \"panic\"}]", "Unknown modifier \"hyper\""},
        {"[7]", "a binding is not an object"},
    };
    for (const auto& c : cases) {
        const auto reading = presenterKeys::decode(c.text);
        EXPECT_EQ(reading.refusal, c.refusal) << c.text;
        EXPECT_THAT(reading.chosen, IsEmpty()) << c.text;
    }
}

// Shift alone is MissingModifier. Ctrl+Alt+1 belongs to index 0, so it is a Duplicate. Index 35's
// own Ctrl+Alt+H is not counted against it, and a function key with Shift passes.
TEST(PresenterKeys, RulesOutCombinationsWithoutAModifierOrAlreadyBound) {
    const auto& bindings = HotkeyCenter::defaultBindings();
    EXPECT_EQ(presenterKeys::ruledOut(bindings, 35, {KeyCode::j, HotkeyModifiers::shift}),
              HotkeyConflict::Reason(conflict::MissingModifier{}));
    EXPECT_EQ(presenterKeys::ruledOut(bindings, 35, {KeyCode::one, chosenModifiers}),
              HotkeyConflict::Reason(conflict::Duplicate{}));
    EXPECT_EQ(presenterKeys::ruledOut(bindings, 35, {KeyCode::h, chosenModifiers}), std::nullopt) << "its own keys";
    EXPECT_EQ(presenterKeys::ruledOut(bindings, 35, {KeyCode::f9, HotkeyModifiers::shift}), std::nullopt);
}

}  // namespace
}  // namespace zoriva
