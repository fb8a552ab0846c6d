/*
 * Checks how desktop keyboard shortcuts become KeyCombination values. First come single GTK
 * accelerator and Qt key sequence strings, then whole Xfce channel XML and KDE shortcut files,
 * then choosing sources by the current desktop name, GNOME included through GSettings. Single
 * strings give a combination or nullopt. Whole files give a ShortcutReading whose refusal text is
 * empty when every entry was understood.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "zoriva/control/DesktopShortcuts.hpp"
#include "zoriva/control/ShortcutText.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/TemporaryDirectory.hpp"

namespace zoriva {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Desktop modifier names mapped onto HotkeyModifiers: Alt is option and Super is command.
const auto ctrlKey = HotkeyModifiers::control;
const auto altKey = HotkeyModifiers::option;
const auto shiftKey = HotkeyModifiers::shift;
const auto superKey = HotkeyModifiers::command;

// Primary and ctrl both mean Control and Mod4 means Super. An upper-case letter folds to lower
// case, and names such as Above_Tab and BackSpace map to keys. Media keys, keypad keys, Hyper, an
// unclosed bracket, a bare modifier, F21 and the word disabled all give nullopt.
TEST(ShortcutText, ReadsGtkAccelerators) {
    const struct {
        const char* text;
        std::optional<KeyCombination> expected;
    } cases[] = {
        {"<Primary><Alt>t", KeyCombination{KeyCode::t, ctrlKey | altKey}},
        {"<Control><Alt>Delete", KeyCombination{KeyCode::forwardDelete, ctrlKey | altKey}},
        {"<Shift><Control><Alt>Escape", KeyCombination{KeyCode::escape, ctrlKey | altKey | shiftKey}},
        {"<ctrl><alt>F1", KeyCombination{KeyCode::f1, ctrlKey | altKey}},
        {"<Super>Page_Up", KeyCombination{KeyCode::pageUp, superKey}},
        {"<Alt>Above_Tab", KeyCombination{KeyCode::grave, altKey}},
        {"<Alt><Super>equal", KeyCombination{KeyCode::equal, altKey | superKey}},
        {"<Mod4>space", KeyCombination{KeyCode::space, superKey}},
        {"<Alt>L", KeyCombination{KeyCode::l, altKey}},
        {"BackSpace", KeyCombination{KeyCode::deleteKey, {}}},
        {"XF86AudioMute", std::nullopt},
        {"<Alt><Ctrl>XF86AudioLowerVolume", std::nullopt},
        {"<Control><Alt>KP_1", std::nullopt},
        {"<Hyper>a", std::nullopt},
        {"<Control><Alt", std::nullopt},
        {"", std::nullopt},
        {"disabled", std::nullopt},
        {"<Control>", std::nullopt},
        {"F21", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(gtkAccelerator(c.text), c.expected) << c.text;
}

// Qt spells Super as Meta and abbreviates Esc, Del and PgDown. A plus as the key, names with
// spaces, Print, Hyper and none are rejected.
TEST(ShortcutText, ReadsQtKeySequences) {
    const struct {
        const char* text;
        std::optional<KeyCombination> expected;
    } cases[] = {
        {"Ctrl+Alt+L", KeyCombination{KeyCode::l, ctrlKey | altKey}},
        {"Ctrl+Alt+Esc", KeyCombination{KeyCode::escape, ctrlKey | altKey}},
        {"Ctrl+Alt+Del", KeyCombination{KeyCode::forwardDelete, ctrlKey | altKey}},
        {"Meta+Ctrl+Shift+Right", KeyCombination{KeyCode::rightArrow, superKey | ctrlKey | shiftKey}},
        {"Alt+F2", KeyCombination{KeyCode::f2, altKey}},
        {"Ctrl+Alt+,", KeyCombination{KeyCode::comma, ctrlKey | altKey}},
        {"Meta+PgDown", KeyCombination{KeyCode::pageDown, superKey}},
        {"Ctrl++", std::nullopt},
        {"Volume Up", std::nullopt},
        {"Ctrl+Alt+Shift+Print", std::nullopt},
        {"Hyper+A", std::nullopt},
        {"none", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(qtKeySequence(c.text), c.expected) << c.text;
}

// Each provider has default entries and may have a custom set. Commands has a custom set, so its
// defaults are ignored, and within it the empty-typed entry, the media key and the bool override
// give nothing. xfwm4 has no custom set, so its defaults count, except the one with an empty
// value. Names arrive XML-escaped.
constexpr const char* xfceChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="commands" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Primary&gt;&lt;Alt&gt;Delete" type="string" value="xfce4-session-logout"/>
      <property name="&lt;Primary&gt;&lt;Alt&gt;l" type="string" value="xflock4"/>
    </property>
    <property name="custom" type="empty">
      <property name="&lt;Primary&gt;&lt;Alt&gt;t" type="string" value="exo-open --launch TerminalEmulator"/>
      <property name="&lt;Primary&gt;&lt;Alt&gt;f" type="empty"/>
      <property name="&lt;Super&gt;r" type="string" value="xfce4-appfinder">
        <property name="startup-notify" type="bool" value="true"/>
      </property>
      <property name="XF86Display" type="string" value="xfce4-display-settings --minimal"/>
      <property name="override" type="bool" value="true"/>
    </property>
  </property>
  <property name="xfwm4" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Control&gt;&lt;Alt&gt;d" type="string" value="show_desktop_key"/>
      <property name="&lt;Control&gt;&lt;Alt&gt;Escape" type="string" value=""/>
    </property>
  </property>
</channel>
)";

TEST(DesktopShortcuts, XfceUsesEachProvidersCustomSetElseItsDefaults) {
    const ShortcutReading reading = readXfceShortcuts(xfceChannel);
    EXPECT_EQ(reading.refusal, "");
    EXPECT_THAT(reading.combinations,
                UnorderedElementsAre(KeyCombination{KeyCode::t, ctrlKey | altKey}, KeyCombination{KeyCode::r, superKey},
                                     KeyCombination{KeyCode::d, ctrlKey | altKey}));
}

// Broken XML gives no combinations and a refusal. A KDE file keeps every line it can read and
// names the first bad line, counting the rest: garbage, then more as 1 more.
TEST(DesktopShortcuts, RefusesWhatItCannotRead) {
    const ShortcutReading xml = readXfceShortcuts("<channel><property name=\"x\"></channel>");
    EXPECT_THAT(xml.combinations, IsEmpty());
    EXPECT_NE(xml.refusal, "");
    const ShortcutReading ini = readKdeShortcuts("[kwin]\ngarbage\nKill Window=Ctrl+Alt+Esc,Ctrl+Alt+Esc,Kill\nmore");
    EXPECT_THAT(ini.combinations, UnorderedElementsAre(KeyCombination{KeyCode::escape, ctrlKey | altKey}));
    EXPECT_EQ(ini.refusal, "a line without an action: \"garbage\" and 1 more");
}

// Each value is active, default and description, separated by commas, and only the active field
// counts, so none drops an action despite its default. Alternatives are split by a tab, written as
// backslash-t or as a real tab, and a non-key part such as Screensaver is skipped. The last line
// puts the comma key right before the separator.
TEST(DesktopShortcuts, KdeUsesTheActiveShortcutsOfEveryAction) {
    const ShortcutReading reading = readKdeShortcuts(
        "[kwin]\n"
        "Kill Window=Ctrl+Alt+Esc,Ctrl+Alt+Esc,Kill Window\n"
        "Activate Window Demanding Attention=none,Ctrl+Alt+A,Activate Window Demanding Attention\n"
        "Walk Through Windows=Alt+Tab\\tMeta+Tab,Alt+Tab,Walk Through Windows\n"
        "\n# a comment\n"
        "[ksmserver]\n"
        "Lock Session=Meta+L\tScreensaver,Meta+L\tScreensaver,Lock Session\n"
        "[services][org.kde.konsole.desktop]\n"
        "_launch=Ctrl+Alt+T\n"
        "[kxkb]\n"
        "Switch to Next Keyboard Layout=Ctrl+Alt+K,Ctrl+Alt+K,Switch to Next Keyboard Layout\n"
        "Odd=Ctrl+Alt+,,none,Odd\n");
    EXPECT_EQ(reading.refusal, "");
    EXPECT_THAT(reading.combinations,
                UnorderedElementsAre(KeyCombination{KeyCode::escape, ctrlKey | altKey}, KeyCombination{KeyCode::tab, altKey},
                                     KeyCombination{KeyCode::tab, superKey}, KeyCombination{KeyCode::l, superKey},
                                     KeyCombination{KeyCode::t, ctrlKey | altKey}, KeyCombination{KeyCode::k, ctrlKey | altKey},
                                     KeyCombination{KeyCode::comma, ctrlKey | altKey}));
}

// Creates parent directories first so nested config paths exist. The temporary stream writes and
// closes before the function returns.
void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// XFCE reads the Xfce file from the system config dirs (three combinations) and KDE reads
// kglobalshortcutsrc from home. An empty desktop name reads nothing.
TEST(DesktopShortcuts, ReadsTheFilesOfTheRunningDesktopOnly) {
    const testing::TemporaryDirectory home;
    const testing::TemporaryDirectory system;
    write(system.path() / "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml", xfceChannel);
    write(home.path() / "kglobalshortcutsrc", "[kwin]\nKill Window=Ctrl+Alt+Esc,Ctrl+Alt+Esc,Kill Window\n");
    DesktopShortcutSources sources{.currentDesktop = "XFCE", .configHome = home.path(), .configDirs = {system.path()}};
    EXPECT_EQ(readDesktopShortcuts(sources).size(), 3u);
    sources.currentDesktop = "KDE";
    EXPECT_THAT(readDesktopShortcuts(sources), UnorderedElementsAre(KeyCombination{KeyCode::escape, ctrlKey | altKey}));
    sources.currentDesktop = "";
    EXPECT_THAT(readDesktopShortcuts(sources), IsEmpty());

    const LogRecorder log;
    // A file under config home hides the system one even when it cannot be parsed: the result is
    // empty and one log line names the home file.
    write(home.path() / "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml", "<channel>");
    sources.currentDesktop = "XFCE";
    EXPECT_THAT(readDesktopShortcuts(sources), IsEmpty()) << "the presenter's own file wins, even unreadable";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0].text, ::testing::StartsWith("Desktop shortcuts in " + home.path().string()));
}

// GNOME's bindings through GSettings, from a key file standing in for dconf:
// the presenter's change and the schemas' defaults.
TEST(DesktopShortcuts, ReadsGnomesKeyBindingsThroughGSettings) {
    const testing::TemporaryDirectory config;
    write(config.path() / "glib-2.0/settings/keyfile",
          "[org/gnome/desktop/wm/keybindings]\nswitch-panels=['<Control><Alt>p']\n");
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
    // The desktop name is a colon-separated list, and its GNOME entry selects GSettings even
    // though it is not first.
    const auto shortcuts = readDesktopShortcuts({.currentDesktop = "ubuntu:GNOME"});
    EXPECT_TRUE(shortcuts.contains({KeyCode::p, ctrlKey | altKey}));
    EXPECT_FALSE(shortcuts.contains({KeyCode::tab, ctrlKey | altKey})) << "replaced by the presenter";
    EXPECT_TRUE(shortcuts.contains({KeyCode::forwardDelete, ctrlKey | altKey})) << "log out, a default";
    EXPECT_TRUE(shortcuts.contains({KeyCode::escape, ctrlKey | altKey})) << "system controls, a default";
    ::unsetenv("GSETTINGS_BACKEND");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace zoriva
