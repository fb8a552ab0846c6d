/*
 * Checks the key-grab helpers. modifierMask turns HotkeyModifiers into a modifier bit mask.
 * lockVariants lists every Caps Lock and Num Lock state that must be grabbed for one hotkey.
 * hotkeyState strips lock, button and group bits from a press's state so that it compares equal to
 * the hotkey's mask. xkbKeyName maps key codes to XKB key position names, and a scan below 128
 * checks that no two codes share a name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "zoriva/control/GrabModifiers.hpp"
#include "zoriva/control/XkbKeyName.hpp"

namespace zoriva {
namespace {

using ::testing::UnorderedElementsAre;

// Bit 4 stands in the tests below as the Num Lock modifier mask that lockVariants takes as its
// second argument.
constexpr std::uint16_t mod2 = 1 << 4;

TEST(GrabModifiers, MapsEachModifierToItsXMask) {
    // Each row pairs a modifier set with the mask it must produce. The empty set gives 0, and the
    // three-modifier row must equal 0b1101, the OR of the single masks, so each modifier has its
    // own bit.
    const struct {
        HotkeyModifiers modifiers;
        std::uint16_t mask;
    } cases[] = {
        {HotkeyModifiers{}, 0},
        {HotkeyModifiers::control, grab::controlMask},
        {HotkeyModifiers::option, grab::mod1Mask},
        {HotkeyModifiers::shift, grab::shiftMask},
        {HotkeyModifiers::command, grab::mod4Mask},
        {HotkeyModifiers::control | HotkeyModifiers::option | HotkeyModifiers::shift, 0b1101},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grab::modifierMask(c.modifiers), c.mask) << c.modifiers;
}

// With a Num Lock mask, every on/off mix of Caps Lock and Num Lock gives 2 × 2 = 4 grabs. With a
// zero Num Lock mask, only Caps Lock doubles the set, so there are 2 grabs and no repeats.
TEST(GrabModifiers, GrabsEveryStateOfCapsLockAndNumLock) {
    const std::uint16_t ctrlAlt = grab::controlMask | grab::mod1Mask;
    EXPECT_THAT(grab::lockVariants(ctrlAlt, mod2),
                UnorderedElementsAre(ctrlAlt, ctrlAlt | grab::lockMask, ctrlAlt | mod2,
                                     ctrlAlt | grab::lockMask | mod2));
    // Num Lock on no modifier: only Caps Lock varies.
    EXPECT_THAT(grab::lockVariants(ctrlAlt, 0),
                UnorderedElementsAre(ctrlAlt, ctrlAlt | grab::lockMask));
}

TEST(GrabModifiers, APressMatchesItsHotkeyWhateverTheLocksButtonsAndGroup) {
    const std::uint16_t ctrlAlt = grab::controlMask | grab::mod1Mask;
    const std::uint16_t button1 = 1 << 8;
    const std::uint16_t secondGroup = 1 << 13;
    // Caps Lock, Num Lock, button 1 (bit 8) and the second keyboard group (bit 13) must all be
    // masked off, so Ctrl+Alt held with any one of them still gives plain Ctrl+Alt.
    for (const std::uint16_t extra :
         {0, int(grab::lockMask), int(mod2), int(button1), int(secondGroup)}) {
        // The OR is promoted to int, so it is cast back to the 16-bit state type that hotkeyState
        // takes.
        EXPECT_EQ(grab::hotkeyState(std::uint16_t(ctrlAlt | extra)), ctrlAlt) << extra;
    }
    // Shift is a real modifier and is kept, so Ctrl+Alt+Shift must not match a Ctrl+Alt hotkey.
    EXPECT_NE(grab::hotkeyState(ctrlAlt | grab::shiftMask), ctrlAlt);
}

TEST(XkbKeyName, NamesEveryNamedKeyPositionOnce) {
    const struct {
        KeyCode key;
        const char* name;
    } cases[] = {
        {KeyCode::a, "AC01"},
        {KeyCode::z, "AB01"},
        {KeyCode::q, "AD01"},
        {KeyCode::one, "AE01"},
        {KeyCode::zero, "AE10"},
        {KeyCode::nine, "AE09"},
        {KeyCode::space, "SPCE"},
        {KeyCode::tab, "TAB"},
        {KeyCode::escape, "ESC"},
        {KeyCode::backslash, "BKSL"},
        {KeyCode::grave, "TLDE"},
        {KeyCode::comma, "AB08"},
        {KeyCode::period, "AB09"},
        {KeyCode::f1, "FK01"},
        {KeyCode::f4, "FK04"},
        {KeyCode::f20, "FK20"},
        {KeyCode::returnKey, "RTRN"},
        {KeyCode::deleteKey, "BKSP"},
        {KeyCode::forwardDelete, "DELE"},
        {KeyCode::upArrow, "UP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xkbKeyName(c.key), c.name) << c.key;
    // Codes with no key position, both inside and far above the 0–127 range, give nullopt instead
    // of a name.
    EXPECT_EQ(xkbKeyName(KeyCode{52}), std::nullopt);
    EXPECT_EQ(xkbKeyName(KeyCode{500}), std::nullopt);

    // Every letter, digit, punctuation and function key has a position of its own.
    std::set<std::string_view> names;
    int named = 0;
    // Walks every code below 128. The count of codes with a name and the count of distinct names
    // must both be 82, so no two codes share a position.
    for (std::uint16_t code = 0; code < 128; ++code) {
        if (const auto name = xkbKeyName(KeyCode{code})) {
            names.insert(*name);
            ++named;
        }
    }
    EXPECT_EQ(named, 82);
    EXPECT_EQ(names.size(), 82u);
}

}  // namespace
}  // namespace zoriva
