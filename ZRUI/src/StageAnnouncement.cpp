/*
 * Builds one spoken sentence describing what changed between two stage snapshots: a new air state,
 * a new spotlight, and each display's change in sharing or blanking. Phrases are joined with
 * periods, and no change yields no message.
 */
#include "zoriva/ui/StageAnnouncement.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zoriva::StageAnnouncement {

namespace {

std::string_view airPhrase(AirState air) {
    switch (air) {
        case AirState::slate: return "Back to the slate";
        case AirState::live: return "Live";
        case AirState::hold: return "Hold";
        case AirState::panic: return "Panic. Everything is blanked";
    }
    return "";
}

// Linear search by id; returns null when the snapshot has no such tile.
const DisplayTile* tileOf(const StageSnapshot& snapshot, const DisplayID& id) {
    const auto found = std::find_if(snapshot.tiles.begin(), snapshot.tiles.end(),
                                    [&](const DisplayTile& tile) { return tile.id == id; });
    return found == snapshot.tiles.end() ? nullptr : &*found;
}

// Both phrases can apply at once, sharing first, e.g. "Display 2 shared. Display 2 revealed".
void addDisplayPhrases(const DisplayTile& before, const DisplayTile& after,
                       std::vector<std::string>& parts) {
    const std::string display = "Display " + std::to_string(after.number);
    if (before.isShared != after.isShared) {
        parts.push_back(display + (after.isShared ? " shared" : " removed from the share"));
    }
    if (before.isBlanked != after.isBlanked) {
        parts.push_back(display + (after.isBlanked ? " blanked" : " revealed"));
    }
}

}  // namespace

std::optional<std::string> message(const StageSnapshot& old, const StageSnapshot& now) {
    std::vector<std::string> parts;
    if (old.air != now.air) parts.emplace_back(airPhrase(now.air));
    // Speaks only a spotlight that is set and has changed; losing the spotlight is silent, and an
    // id with no matching tile adds nothing.
    if (now.spotlight && now.spotlight != old.spotlight) {
        if (const DisplayTile* spotlit = tileOf(now, *now.spotlight)) {
            parts.push_back("Display " + std::to_string(spotlit->number) + " spotlit");
        }
    }
    for (const DisplayTile& after : now.tiles) {
        // A tile present in only one of the two snapshots adds no phrase.
        if (const DisplayTile* before = tileOf(old, after.id)) addDisplayPhrases(*before, after, parts);
    }
    if (parts.empty()) return std::nullopt;
    std::string joined = parts.front();
    // Example: [Live, Display 1 spotlit] gives "Live. Display 1 spotlit", with no final period.
    for (std::size_t i = 1; i < parts.size(); ++i) joined += ". " + parts[i];
    return joined;
}

}  // namespace zoriva::StageAnnouncement
