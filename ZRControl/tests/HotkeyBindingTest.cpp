#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zoriva/control/HotkeyCenter.hpp"

namespace zoriva {
namespace {

using nlohmann::json;
const auto controlOption = HotkeyModifiers::control | HotkeyModifiers::option;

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
    EXPECT_EQ(KeyCode::digit(10), std::nullopt);
    EXPECT_EQ(KeyCode::digit(-1), std::nullopt);
    EXPECT_EQ(KeyCode::function(0), std::nullopt);
    EXPECT_EQ(KeyCode::function(21), std::nullopt);
    EXPECT_EQ(KeyCode::function(5), KeyCode::f5);
}

TEST(HotkeyModifiers, SymbolsAndNamesInFixedOrder) {
    const auto all = HotkeyModifiers::command | HotkeyModifiers::shift | controlOption;
    EXPECT_EQ(all.symbols(), "⌃⌥⇧⌘");
    EXPECT_THAT(all.names(), ::testing::ElementsAre("control", "option", "shift", "command"));
    EXPECT_EQ(HotkeyModifiers::fromNames({"shift", "control"}), HotkeyModifiers::fromNames({"control", "shift"}));
    EXPECT_EQ(HotkeyModifiers::fromNames({}), HotkeyModifiers{});
}

TEST(HotkeyBinding, EncodesAsJSON) {
    const HotkeyBinding binding(KeyCode::space, controlOption | HotkeyModifiers::shift, intent::ToggleLive{});
    EXPECT_EQ(json(binding).dump(),
              R"({"intent":"toggleLive","key":49,"modifiers":["control","option","shift"],)"
              R"("title":"Go live or back to the slate"})");
    EXPECT_EQ(json(binding).get<HotkeyBinding>(), binding);
}

TEST(HotkeyBinding, DecodesWithDefaultTitleAndAnyModifierOrder) {
    const auto decoded = json::parse(R"({"key":18,"modifiers":["shift","control"],"intent":"setLens:zoom:2"})")
                             .get<HotkeyBinding>();
    EXPECT_EQ(decoded, HotkeyBinding(KeyCode::one, HotkeyModifiers::control | HotkeyModifiers::shift,
                                     intent::SetLens{lens::Zoom{2}}));
    EXPECT_EQ(decoded.title, "Lens zoom 2×");
    const auto titled = json::parse(R"({"key":18,"modifiers":[],"intent":"quit","title":"Bye"})").get<HotkeyBinding>();
    EXPECT_EQ(titled.title, "Bye");
}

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
    for (const auto& c : cases) {
        try {
            json::parse(c.text).get<HotkeyBinding>();
            ADD_FAILURE() << "decoded " << c.text;
        } catch (const HotkeyBinding::DecodingError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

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

TEST(DefaultBindings, FortyOneInTheirOrderWithDisplayStrings) {
    std::vector<std::string> described;
    for (const auto& binding : HotkeyCenter::defaultBindings()) {
        described.push_back(binding.displayString() + " " + binding.title);
        EXPECT_EQ(binding.title, HotkeyBinding::defaultTitle(binding.intent));
    }
    const std::vector<std::string> expected{
        "⌃⌥1 Spotlight display 1", "⌃⌥2 Spotlight display 2", "⌃⌥3 Spotlight display 3",
        "⌃⌥4 Spotlight display 4", "⌃⌥5 Spotlight display 5", "⌃⌥6 Spotlight display 6",
        "⌃⌥7 Spotlight display 7", "⌃⌥8 Spotlight display 8", "⌃⌥9 Spotlight display 9",
        "⌃⌥Space Spotlight the display under the cursor", "⌃⌥Tab Back to the previous spotlight",
        "⌃⌥L Lock or unlock the spotlight", "⌃⌥, Smaller spotlight", "⌃⌥. Larger spotlight",
        "⌃⌥⇧1 Share or stop sharing display 1", "⌃⌥⇧2 Share or stop sharing display 2",
        "⌃⌥⇧3 Share or stop sharing display 3", "⌃⌥⇧4 Share or stop sharing display 4",
        "⌃⌥⇧5 Share or stop sharing display 5", "⌃⌥⇧6 Share or stop sharing display 6",
        "⌃⌥⇧7 Share or stop sharing display 7", "⌃⌥⇧8 Share or stop sharing display 8",
        "⌃⌥⇧9 Share or stop sharing display 9", "⌃⌥D Desk layout", "⌃⌥S Spotlight layout",
        "⌃⌥\\ Split layout", "⌃⌥I Inset layout", "⌃⌥O Solo layout", "⌃⌥W Lens on the front window",
        "⌃⌥Z Step the Lens zoom", "⌃⌥F Follow on or off", "⌃⌥B Blank the display under the cursor",
        "⌃⌥X Keep the front window private", "⌃⌥Esc Panic: blank everything",
        "⌃⌥⇧Space Go live or back to the slate", "⌃⌥H Hold or release the picture",
        "⌃⌥F1 Recall scene 1", "⌃⌥F2 Recall scene 2", "⌃⌥F3 Recall scene 3", "⌃⌥F4 Recall scene 4",
        "⌃⌥` Show or hide the HUD"};
    EXPECT_EQ(described, expected);
    EXPECT_EQ(HotkeyCenter::defaultBindings()[13].intent, UserIntent(intent::AdjustSpotlightSize{1}));
    EXPECT_EQ(HotkeyCenter::defaultBindings()[24].intent, UserIntent(intent::SetLayout{LayoutKind::spotlight}));
}

}  // namespace
}  // namespace zoriva
