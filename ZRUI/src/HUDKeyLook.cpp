/*
 * Maps a tile's display status to how its key looks in the panel.
 */
#include "zoriva/ui/HUDKeyLook.hpp"

#include "zoriva/ui/DisplayStatus.hpp"

namespace zoriva {

HUDKeyLook hudKeyLook(const DisplayTile& tile, bool isSpotlit, AirState air) {
    switch (displayStatus(tile, air)) {
        case DisplayStatus::live:
        case DisplayStatus::seen:
        // Live, seen and ready look the same, and differ only by whether the tile is spotlit.
        case DisplayStatus::ready: return isSpotlit ? HUDKeyLook::spotlit : HUDKeyLook::seen;
        case DisplayStatus::held: return HUDKeyLook::held;
        case DisplayStatus::blank: return HUDKeyLook::blank;
        case DisplayStatus::off: return HUDKeyLook::off;
        case DisplayStatus::locked: return HUDKeyLook::locked;
    }
    // Reached only for a status outside the listed cases.
    return HUDKeyLook::off;
}

}  // namespace zoriva
