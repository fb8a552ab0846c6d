#include "zoriva/widgets/SettingMenu.hpp"

#include <algorithm>

#include "zoriva/foundation/FollowKind.hpp"
#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/LensWords.hpp"

namespace zoriva {

// Builds a setting menu from a snapshot: one choice per follow kind, or the fixed lens choices,
// each carrying the intent that selects it. current marks the snapshot's value, and line is a
// sentence about it.
SettingMenu followMenu(const StageSnapshot& snapshot) {
    SettingMenu menu;
    for (const FollowKind follow : allCases<FollowKind>()) {
        // The index is taken before the push, so it is the position this choice will get; if no
        // kind matches, current keeps its default.
        if (follow == snapshot.follow) menu.current = menu.choices.size();
        menu.choices.push_back({std::string(title(follow)), std::string(summary(follow)), intent::SetFollow{follow}});
    }
    menu.line = sentence(snapshot);
    return menu;
}

SettingMenu lensMenu(const StageSnapshot& snapshot) {
    std::vector<LensSetting> settings{lens::Off{}, lens::Auto{}, lens::Window{}};
    for (const double factor : lens::zoomSteps) settings.push_back(lens::Zoom{factor});
    auto current = std::find(settings.begin(), settings.end(), snapshot.lens);
    // A lens outside the fixed list, such as a zoom that is not in zoomSteps, is appended as the
    // last choice, so current always points at a real entry.
    if (current == settings.end()) current = settings.insert(settings.end(), snapshot.lens);

    SettingMenu menu;
    menu.current = std::size_t(current - settings.begin());
    for (const LensSetting& setting : settings) {
        menu.choices.push_back({title(setting), std::string(summary(setting)), intent::SetLens{setting}});
    }
    menu.line = std::string(summary(snapshot.lens));
    return menu;
}

}  // namespace zoriva
