/*
 * Turns a StageSuggestion variant into what the user sees: a message, a button title and the
 * intent that button sends. resolve visits the variant with one lambda per suggestion kind, and
 * reads the snapshot only to name displays by number. operator<< prints all three fields, for
 * readable test failures.
 */
#include "zoriva/ui/SuggestionPresentation.hpp"

#include <algorithm>

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

namespace {

// Searches the snapshot's tiles by id; a display missing from the snapshot reads as "?" rather
// than failing, so a stale suggestion still gets a message.
std::string numberOf(const DisplayID& id, const StageSnapshot& snapshot) {
    const auto found = std::find_if(snapshot.tiles.begin(), snapshot.tiles.end(),
                                    [&](const DisplayTile& tile) { return tile.id == id; });
    return found == snapshot.tiles.end() ? "?" : std::to_string(found->number);
}

}  // namespace

SuggestionPresentation SuggestionPresentation::resolve(const StageSuggestion& suggestion,
                                                       const StageSnapshot& snapshot) {
    return std::visit(
        Overloaded{
            [&](const suggestion::EnableLens&) -> SuggestionPresentation {
                // With no spotlit tile the subject falls back, e.g. "The spotlight is below the
                // reading floor." instead of "Display 2 is below the reading floor."
                const auto spotlit = snapshot.spotlightTile();
                const std::string subject =
                    spotlit ? "Display " + std::to_string(spotlit->number) : "The spotlight";
                return {subject + " is below the reading floor.", "Turn on Lens",
                        intent::SetLens{lens::Auto{}}};
            },
            [](const suggestion::UseSpotlight&) -> SuggestionPresentation {
                return {"Nothing is readable in Desk.", "Use Spotlight",
                        intent::SetLayout{LayoutKind::spotlight}};
            },
            [&](const suggestion::SplitBounce& bounce) -> SuggestionPresentation {
                return {"Bouncing between " + numberOf(bounce.a, snapshot) + " and " +
                            numberOf(bounce.b, snapshot) + ".",
                        "Use Split", intent::SetLayout{LayoutKind::split}};
            },
        },
        suggestion);
}

std::ostream& operator<<(std::ostream& out, const SuggestionPresentation& presentation) {
    return out << "SuggestionPresentation(\"" << presentation.message << "\", \""
               << presentation.actionTitle << "\" -> " << presentation.intent << ")";
}

}  // namespace zoriva
