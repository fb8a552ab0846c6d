/*
 * Lists the menu entries for a display key, titles them from HUDWords and turns a chosen entry
 * into an intent. intent() rebuilds the list from the tile's current state and refuses any entry
 * that is no longer in it. As a result, a menu opened before the tile changed cannot, for example,
 * blank a tile that is already blanked.
 */
#include "zoriva/ui/DisplayKeyMenu.hpp"

#include <algorithm>

#include "zoriva/ui/HUDWords.hpp"

namespace zoriva::DisplayKeyMenu {

std::vector<DisplayKeyMenuItem> items(const DisplayTile& tile, bool isSpotlit) {
    // Never-shared tiles get an empty menu.
    if (tile.isNeverShare) return {};
    // An unshared tile offers only adding or locking. A shared tile gets spotlight unless it is
    // already spotlit, then remove, then blank unless it is already blanked, then never share.
    if (!tile.isShared) return {DisplayKeyMenuItem::addToShare, DisplayKeyMenuItem::neverShare};
    std::vector<DisplayKeyMenuItem> items;
    if (!isSpotlit) items.push_back(DisplayKeyMenuItem::spotlight);
    items.push_back(DisplayKeyMenuItem::removeFromShare);
    if (!tile.isBlanked) items.push_back(DisplayKeyMenuItem::blank);
    items.push_back(DisplayKeyMenuItem::neverShare);
    return items;
}

std::string_view title(DisplayKeyMenuItem item) {
    switch (item) {
        case DisplayKeyMenuItem::spotlight: return HUDWords::spotlightDisplay;
        case DisplayKeyMenuItem::addToShare: return HUDWords::addToShare;
        case DisplayKeyMenuItem::removeFromShare: return HUDWords::removeFromShare;
        case DisplayKeyMenuItem::blank: return HUDWords::blankDisplay;
        case DisplayKeyMenuItem::neverShare: return HUDWords::neverShareDisplay;
    }
    // Empty title for a value outside the enumeration.
    return {};
}

// Returns nothing when there is no tile.
std::optional<UserIntent> intent(DisplayKeyMenuItem item, const std::optional<DisplayTile>& tile, bool isSpotlit) {
    if (!tile) return std::nullopt;
    const auto now = items(*tile, isSpotlit);
    // Returns nothing for an entry that the current state would not list, for example spotlight on
    // the tile that already holds it.
    if (std::find(now.begin(), now.end(), item) == now.end()) return std::nullopt;
    switch (item) {
        case DisplayKeyMenuItem::spotlight: return intent::Spotlight{tile->id};
        case DisplayKeyMenuItem::addToShare: return intent::SetShared{tile->id, true};
        case DisplayKeyMenuItem::removeFromShare: return intent::SetShared{tile->id, false};
        case DisplayKeyMenuItem::blank: return intent::SetBlank{tile->id, true};
        case DisplayKeyMenuItem::neverShare: return intent::SetNeverShare{tile->id, true};
    }
    return std::nullopt;
}

}  // namespace zoriva::DisplayKeyMenu
