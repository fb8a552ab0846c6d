#include "zoriva/ui/DisplayKeyMenu.hpp"

#include <algorithm>

#include "zoriva/ui/HUDWords.hpp"

namespace zoriva::DisplayKeyMenu {

std::vector<DisplayKeyMenuItem> items(const DisplayTile& tile) {
    if (tile.isNeverShare) return {};
    if (!tile.isShared) return {DisplayKeyMenuItem::addToShare};
    return {DisplayKeyMenuItem::spotlight, DisplayKeyMenuItem::removeFromShare,
            tile.isBlanked ? DisplayKeyMenuItem::reveal : DisplayKeyMenuItem::blank};
}

std::string_view title(DisplayKeyMenuItem item) {
    switch (item) {
        case DisplayKeyMenuItem::spotlight: return HUDWords::spotlightDisplay;
        case DisplayKeyMenuItem::addToShare: return HUDWords::addToShare;
        case DisplayKeyMenuItem::removeFromShare: return HUDWords::removeFromShare;
        case DisplayKeyMenuItem::blank: return HUDWords::blankDisplay;
        case DisplayKeyMenuItem::reveal: return HUDWords::revealDisplay;
    }
    return {};
}

std::optional<UserIntent> intent(DisplayKeyMenuItem item, const std::optional<DisplayTile>& tile) {
    if (!tile) return std::nullopt;
    const auto now = items(*tile);
    if (std::find(now.begin(), now.end(), item) == now.end()) return std::nullopt;
    switch (item) {
        case DisplayKeyMenuItem::spotlight: return intent::Spotlight{tile->id};
        case DisplayKeyMenuItem::addToShare: return intent::SetShared{tile->id, true};
        case DisplayKeyMenuItem::removeFromShare: return intent::SetShared{tile->id, false};
        case DisplayKeyMenuItem::blank: return intent::SetBlank{tile->id, true};
        case DisplayKeyMenuItem::reveal: return intent::SetBlank{tile->id, false};
    }
    return std::nullopt;
}

}  // namespace zoriva::DisplayKeyMenu
