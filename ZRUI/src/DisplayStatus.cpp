/*
 * Ranks a tile's flags and role against the air state to give one status, and looks up its capital
 * word and spoken form in a table.
 */
#include "zoriva/ui/DisplayStatus.hpp"

namespace zoriva {

namespace {

struct StatusText {
    std::string_view word;
    std::string_view spoken;
};

// Indexed by DisplayStatus's numeric value, so the entries must follow its enumerator order.
constexpr std::array<StatusText, 7> statusWords{{
    {"LIVE", "live"},
    {"SEEN", "seen as context"},
    {"HELD", "held back"},
    {"READY", "ready"},
    {"BLANK", "blanked"},
    {"OFF", "off"},
    {"LOCKED", "never shared"},
}};

}  // namespace

// The order of checks sets precedence: locked beats off, off beats blank, and panic blanks every
// shared tile before role or air is looked at. For example, a shared, held tile reads blank during
// panic and held otherwise.
DisplayStatus displayStatus(const DisplayTile& tile, AirState air) {
    if (tile.isNeverShare) return DisplayStatus::locked;
    if (!tile.isShared || tile.role == TileRole::off) return DisplayStatus::off;
    if (tile.isBlanked || air == AirState::panic) return DisplayStatus::blank;
    if (tile.role == TileRole::held) return DisplayStatus::held;
    // On the slate, live and context tiles both read ready.
    if (air == AirState::slate) return DisplayStatus::ready;
    // Only a context role reads as seen; any other role that reaches here reads live.
    return tile.role == TileRole::context ? DisplayStatus::seen : DisplayStatus::live;
}

std::string_view word(DisplayStatus status) { return statusWords[static_cast<std::size_t>(status)].word; }

std::string_view spoken(DisplayStatus status) {
    return statusWords[static_cast<std::size_t>(status)].spoken;
}

// Only live and seen count as on air; ready, held and blank do not.
bool isOnAir(DisplayStatus status) {
    return status == DisplayStatus::live || status == DisplayStatus::seen;
}

}  // namespace zoriva
