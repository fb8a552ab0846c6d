/*
 * Tests the value types behind hotkey bindings. KeyCode gives US labels and digit, function-key
 * and layout kinds. HotkeyModifiers renders symbols, words and names in one fixed order.
 * HotkeyBinding converts to and from JSON, filling in a default title and throwing DecodingError
 * with exact messages. The 41 default bindings are checked with their display strings, and
 * KeyboardLayout swaps in local labels for layout-dependent keys only.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zoriva/control/HotkeyCenter.hpp"

namespace zoriva {
namespace {

using nlohmann::json;
// Ctrl+Alt, the modifier pair that most default bindings use.
const auto controlOption = HotkeyModifiers::control | HotkeyModifiers::option;

// Letters and punctuation are layout dependent; digits, function keys and named keys are not. A
// code with no name gets the label "Key <number>", here "Key 200".
TEST(KeyCode, LabelsAndKinds) {
    const struct {
        KeyCode key;
        const char* label;
        bool digit, function, layoutDependent;
    } cases[] = {
        {KeyCode::a, "A", false, false, true},
        {KeyCode::isoSection, "§", false, false, true},
        {KeyCode::backslash, "\\", false, false, true},
        {*KeyCode::digit(0), "0", true, false, false},
        {*KeyCode::digit(7), "7", true, false, false},
        {*KeyCode::function(1), "F1", false, true, false},
        {*KeyCode::function(20), "F20", false, true, false},
        {KeyCode::returnKey, "↩", false, false, false},
        {KeyCode::pageDown, "⇟", false, false, false},
        {KeyCode::escape, "Esc", false, false, false},
        {KeyCode{200}, "Key 200", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key.usLabel(), c.label);
        EXPECT_EQ(c.key.isDigit(), c.digit) << c.key;
        EXPECT_EQ(c.key.isFunctionKey(), c.function) << c.key;
        EXPECT_EQ(c.key.isLayoutDependent(), c.layoutDependent) << c.key;
    }
    // digit accepts 0 through 9 and function accepts 1 through 20; any other argument gives
    // nullopt instead of a key.
    EXPECT_EQ(KeyCode::digit(10), std::nullopt);
    EXPECT_EQ(KeyCode::digit(-1), std::nullopt);
    EXPECT_EQ(KeyCode::function(0), std::nullopt);
    EXPECT_EQ(KeyCode::function(21), std::nullopt);
    EXPECT_EQ(KeyCode::function(5), KeyCode::f5);
}

// However the set is built, output always runs control, option, shift, command. fromNames ignores
// the order of its input, and an empty list gives the empty set.
TEST(HotkeyModifiers, SymbolsAndNamesInFixedOrder) {
    const auto all = HotkeyModifiers::command | HotkeyModifiers::shift | controlOption;
    EXPECT_EQ(all.symbols(), "⌃⌥⇧⌘");
    EXPECT_THAT(all.words(), ::testing::ElementsAre("Ctrl", "Alt", "Shift", "Super"));
    EXPECT_THAT(all.names(), ::testing::ElementsAre("control", "option", "shift", "command"));
    EXPECT_EQ(HotkeyModifiers::fromNames({"shift", "control"}), HotkeyModifiers::fromNames({"control", "shift"}));
    EXPECT_EQ(HotkeyModifiers::fromNames({}), HotkeyModifiers{});
}

// The dumped object lists its keys alphabetically. Modifiers are written as names in the fixed
// order, and the intent is written as its token. Reading the JSON back must give an equal binding.
TEST(HotkeyBinding, EncodesAsJSON) {
    const HotkeyBinding binding(KeyCode::space, controlOption | HotkeyModifiers::shift, intent::ToggleLive{});
    EXPECT_EQ(json(binding).dump(),
              R"({"intent":"toggleLive","key":49,"modifiers":["control","option","shift"],)"
              R"("title":"Go live or back to the slate"})");
    EXPECT_EQ(json(binding).get<HotkeyBinding>(), binding);
}

// With no "title" field, decoding fills in defaultTitle of the intent, here "Lens zoom 2×" for
// zoom 2. Modifier names may come in any order. An explicit title, even on an empty modifier list,
// is kept as given.
TEST(HotkeyBinding, DecodesWithDefaultTitleAndAnyModifierOrder) {
    const auto decoded = json::parse(R"({"key":18,"modifiers":["shift","control"],"intent":"setLens:zoom:2"})")
                             .get<HotkeyBinding>();
    EXPECT_EQ(decoded, HotkeyBinding(KeyCode::one, HotkeyModifiers::control | HotkeyModifiers::shift,
                                     intent::SetLens{lens::Zoom{2}}));
    EXPECT_EQ(decoded.title, "Lens zoom 2×");
    const auto titled = json::parse(R"({"key":18,"modifiers":[],"intent":"quit","title":"Bye"})").get<HotkeyBinding>();
    EXPECT_EQ(titled.title, "Bye");
}

// Each text must throw HotkeyBinding::DecodingError with exactly the given message. Decoding
// without a throw is recorded as a failure. A key above the 16-bit range (70000) and a negative
// key both read as "not a key code".
TEST(HotkeyBinding, DecodingErrorsSayWhatIsWrong) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"key":18,"modifiers":["control"],"intent":"setHold:yes"})", "Unknown intent \"setHold:yes\""},
        {R"({"key":18,"modifiers":["control","hyper"],"intent":"panic"})", "Unknown modifier \"hyper\""},
        {R"({"key":70000,"modifiers":[],"intent":"panic"})", "\"key\" is not a key code"},
        {R"({"key":-1,"modifiers":[],"intent":"panic"})", "\"key\" is not a key code"},
        {R"({"modifiers":[],"intent":"panic"})", "missing \"key\""},
        {R"({"key":1,"modifiers":"control","intent":"panic"})", "\"modifiers\" is not a list"},
        {R"({"key":1,"modifiers":[],"intent":5})", "\"intent\" is not a text"},
        {R"([1])", "a binding is not an object"},
    };
    // Any exception other than DecodingError is not caught here, so it fails the test instead of
    // passing unnoticed.
    for (const auto& c : cases) {
        try {
            json::parse(c.text).get<HotkeyBinding>();
            ADD_FAILURE() << "decoded " << c.text;
        } catch (const HotkeyBinding::DecodingError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Titles depend on each intent's payload. The flag picks Unlock or Allow and on or off, a
// fractional zoom keeps its digits (1.25), and the canvas prints as width × height.
TEST(HotkeyBinding, DefaultTitles) {
    const struct {
        UserIntent intent;
        const char* title;
    } cases[] = {
        {intent::SetSpotlightLocked{false}, "Unlock the spotlight"},
        {intent::AdjustSpotlightSize{0}, "Larger spotlight"},
        {intent::SetLayout{LayoutKind::solo}, "Solo layout"},
        {intent::SetLens{lens::Zoom{1.25}}, "Lens zoom 1.25×"},
        {intent::SetLens{lens::Auto{}}, "Lens automatic"},
        {intent::SetFollow{FollowKind::actions}, "Follow clicks, typing and scrolling"},
        {intent::SetCanvas{{1920, 1080}}, "Canvas 1920 × 1080"},
        {intent::SetRoute{SinkKind::virtualDisplay, false}, "Turn off the virtual display"},
        {intent::SetRoute{SinkKind::stageWindow, true}, "Turn on the Stage window"},
        {intent::SetNeverShare{"d", false}, "Allow sharing a display"},
        {intent::SaveScene{3}, "Save scene 3"},
        {intent::RestoreFromPanic{}, "Restore after panic"},
    };
    for (const auto& c : cases) EXPECT_EQ(HotkeyBinding::defaultTitle(c.intent), c.title) << c.intent;
}

// defaultBindings must hold 41 bindings in exactly this order. Each one's title must equal its
// default title, and displayString joins modifier words and the key's US label with '+'.
TEST(DefaultBindings, FortyOneInTheirOrderWithDisplayStrings) {
    std::vector<std::string> described;
    for (const auto& binding : HotkeyCenter::defaultBindings()) {
        described.push_back(binding.displayString() + " " + binding.title);
        EXPECT_EQ(binding.title, HotkeyBinding::defaultTitle(binding.intent));
    }
    const std::vector<std::string> expected{"Ctrl+Alt+1 Spotlight display 1",
                                            "Ctrl+Alt+2 Spotlight display 2",
                                            "Ctrl+Alt+3 Spotlight display 3",
                                            "Ctrl+Alt+4 Spotlight display 4",
                                            "Ctrl+Alt+5 Spotlight display 5",
                                            "Ctrl+Alt+6 Spotlight display 6",
                                            "Ctrl+Alt+7 Spotlight display 7",
                                            "Ctrl+Alt+8 Spotlight display 8",
                                            "Ctrl+Alt+9 Spotlight display 9",
                                            "Ctrl+Alt+Space Spotlight the display under the cursor",
                                            "Ctrl+Alt+0 Back to the previous spotlight",
                                            "Ctrl+Alt+U Lock or unlock the spotlight",
                                            "Ctrl+Alt+, Smaller spotlight",
                                            "Ctrl+Alt+. Larger spotlight",
                                            "Ctrl+Alt+Shift+1 Share or stop sharing display 1",
                                            "Ctrl+Alt+Shift+2 Share or stop sharing display 2",
                                            "Ctrl+Alt+Shift+3 Share or stop sharing display 3",
                                            "Ctrl+Alt+Shift+4 Share or stop sharing display 4",
                                            "Ctrl+Alt+Shift+5 Share or stop sharing display 5",
                                            "Ctrl+Alt+Shift+6 Share or stop sharing display 6",
                                            "Ctrl+Alt+Shift+7 Share or stop sharing display 7",
                                            "Ctrl+Alt+Shift+8 Share or stop sharing display 8",
                                            "Ctrl+Alt+Shift+9 Share or stop sharing display 9",
                                            "Ctrl+Alt+E Desk layout",
                                            "Ctrl+Alt+S Spotlight layout",
                                            "Ctrl+Alt+\\ Split layout",
                                            "Ctrl+Alt+I Inset layout",
                                            "Ctrl+Alt+O Solo layout",
                                            "Ctrl+Alt+W Lens on the front window",
                                            "Ctrl+Alt+Z Step the Lens zoom",
                                            "Ctrl+Alt+G Follow on or off",
                                            "Ctrl+Alt+B Blank the display under the cursor",
                                            "Ctrl+Alt+N Keep the front window private",
                                            "Ctrl+Alt+P Panic: blank everything",
                                            "Ctrl+Alt+Shift+Space Go live or back to the slate",
                                            "Ctrl+Alt+H Hold or release the picture",
                                            "Ctrl+Alt+[ Recall scene 1",
                                            "Ctrl+Alt+] Recall scene 2",
                                            "Ctrl+Alt+; Recall scene 3",
                                            "Ctrl+Alt+' Recall scene 4",
                                            "Ctrl+Alt+` Show or hide the HUD"};
    EXPECT_EQ(described, expected);
    // "Larger spotlight" is also the title of AdjustSpotlightSize{0}, so the title cannot show the
    // step. Index 13 (the period key) is checked directly for a step of 1, and index 24 (S) for
    // the spotlight layout.
    EXPECT_EQ(HotkeyCenter::defaultBindings()[13].intent,
              UserIntent(intent::AdjustSpotlightSize{1}));
    EXPECT_EQ(HotkeyCenter::defaultBindings()[24].intent,
              UserIntent(intent::SetLayout{LayoutKind::spotlight}));
}

}  // namespace
}  // namespace zoriva

namespace zoriva {
namespace {

// The layout label is used only for layout-dependent keys, so Z shows as "Y" under this map.
// displayString always uses the US label.
TEST(KeyboardLayout, LabelsTheLayoutDependentKeysOnlyAndFallsBackToTheUSLabel) {
    KeyboardLayout german;
    german.labels = {{KeyCode::z, "Y"}, {KeyCode::y, "Z"}, {KeyCode::one, "!"}};
    const HotkeyBinding zoom(KeyCode::z, HotkeyModifiers::control | HotkeyModifiers::option,
                             intent::StepLensZoom{});
    EXPECT_EQ(zoom.displayStringForCurrentLayout(german), "Ctrl+Alt+Y");
    EXPECT_EQ(zoom.displayString(), "Ctrl+Alt+Z");
    // A digit's label is fixed whatever the layout says.
    EXPECT_EQ(german.label(KeyCode::one), "1");
    // A layout-dependent key with no entry in the map falls back to its US label.
    EXPECT_EQ(german.label(KeyCode::q), "Q");
    const HotkeyBinding super(KeyCode::f5, HotkeyModifiers::command, intent::Panic{});
    EXPECT_EQ(super.displayString(), "Super+F5");
}

// usableLabel accepts a single visible character, including non-ASCII letters and "+". It refuses
// empty text, whitespace, control characters and text with an inner space. An accepted label comes
// back unchanged.
TEST(KeyboardLayout, RefusesBlankAndControlLabels) {
    const struct {
        std::string_view text;
        bool usable;
    } cases[] = {
        {"Ö", true},   {"ẞ", true},     {"+", true},         {"", false},    {" ", false},
        {"\t", false}, {"\x7f", false}, {"\xC2\xA0", false}, {"A B", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyboardLayout::usableLabel(c.text).has_value(), c.usable) << c.text;
        if (c.usable) {
            EXPECT_EQ(KeyboardLayout::usableLabel(c.text), std::string(c.text));
        }
    }
}

}  // namespace
}  // namespace zoriva
