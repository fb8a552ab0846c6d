// The choices of a setting that the interface offers in a menu, each with
// the intent that makes it, and the line that says what the current one does.
// The popover's and the main window's pickers and the HUD's menus show them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

struct SettingChoice {
    std::string title{};
    std::string summary{};  // the entry's tool tip
    UserIntent intent{};    // sent when the entry is chosen

    bool operator==(const SettingChoice&) const = default;
};

// What a menu of the setting shows for one snapshot.
struct SettingMenu {
    std::vector<SettingChoice> choices{};
    std::size_t current = 0;  // index into `choices`
    std::string line{};       // what the current choice does

    bool operator==(const SettingMenu&) const = default;
};

// The Follow modes, with the snapshot's sentence (it names a locked spotlight).
SettingMenu followMenu(const StageSnapshot& snapshot);
// Off, Auto, Window and the zoom steps; a factor that is not a step (an older
// choice loaded from disk) is added, so it never reads as another setting.
SettingMenu lensMenu(const StageSnapshot& snapshot);

}  // namespace zoriva
