// The key combinations the running desktop keeps for its own shortcuts, read
// from its settings where they can be read: GNOME, Cinnamon and MATE through
// GSettings, Xfce from its xfconf file, KDE Plasma from kglobalshortcutsrc.
// Another desktop, or none, gives an empty set. A file that cannot be read
// is logged (category "hotkeys") and left out; entries Zoriva cannot bind
// (media keys, the keypad) are skipped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zoriva/control/KeyCombination.hpp"

namespace zoriva {

struct DesktopShortcutSources {
    std::string currentDesktop{};                   // XDG_CURRENT_DESKTOP: "GNOME", "ubuntu:GNOME", "XFCE"
    std::filesystem::path configHome{};             // XDG_CONFIG_HOME
    std::vector<std::filesystem::path> configDirs{};  // XDG_CONFIG_DIRS, most important first

    // From the environment, with the XDG defaults for what it leaves unset.
    static DesktopShortcutSources ofThisSession();
};

// What one settings file says; `refusal` says why it was not read, empty when it was.
struct ShortcutReading {
    std::unordered_set<KeyCombination> combinations{};
    std::string refusal{};
};

// The shortcuts xfconf's xfce4-keyboard-shortcuts channel has on: for each
// provider (commands, xfwm4) its "custom" set when there is one, else its
// "default" set; entries emptied by the presenter are off.
ShortcutReading readXfceShortcuts(std::string_view xml);

// The active shortcuts of every action in kglobalshortcutsrc (the first
// field of each value; "none" for none). Lines it cannot read are refused.
ShortcutReading readKdeShortcuts(std::string_view ini);

std::unordered_set<KeyCombination> readDesktopShortcuts(const DesktopShortcutSources& sources);

}  // namespace zoriva
