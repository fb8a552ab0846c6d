/*
 * Builds the right-click menu for one desk-map tile: titled entries, each paired with the intent
 * it sends, chosen by the tile's never-share and shared flags and whether it holds the spotlight.
 */
#include "zoriva/ui/DeskMapMenu.hpp"

namespace zoriva {

namespace DeskMapMenu {

std::vector<DeskMapMenuItem> items(const DisplayTile& tile, bool isSpotlit) {
    const std::string number = std::to_string(tile.number);
    // A never-shared tile offers only the way back to sharing, so none of the entries below
    // appear.
    if (tile.isNeverShare) return {{"Allow Sharing Display " + number, intent::SetNeverShare{tile.id, false}}};
    std::vector<DeskMapMenuItem> items;
    if (tile.isShared) {
        // Spotlight is offered only for a shared tile that does not already hold it; every tile
        // that is not locked ends with Never Share.
        if (!isSpotlit) items.push_back({"Spotlight Display " + number, intent::Spotlight{tile.id}});
        items.push_back({"Remove From the Share", intent::SetShared{tile.id, false}});
    }
    items.push_back({"Never Share This Display", intent::SetNeverShare{tile.id, true}});
    return items;
}

std::string addWhileLiveHelp(std::int64_t number) { return "Alt-click to add display " + std::to_string(number); }

}  // namespace DeskMapMenu

std::ostream& operator<<(std::ostream& out, const DeskMapMenuItem& item) {
    return out << "DeskMapMenuItem(\"" << item.title << "\" -> " << item.intent << ")";
}

}  // namespace zoriva
