/*
 * Builds what assistive technology reads for one display tile by reusing displayStatus,
 * ReadabilityPresentation and DisplayKeyAction, so the spoken text follows the same rules as the
 * visible tile.
 */
#include "zoriva/ui/DisplayAccessibility.hpp"

#include "zoriva/ui/DisplayKeyAction.hpp"
#include "zoriva/ui/DisplayStatus.hpp"
#include "zoriva/ui/ReadabilityPresentation.hpp"

namespace zoriva {

DisplayAccessibility DisplayAccessibility::resolve(const DisplayTile& tile,
                                                   const StageSnapshot& snapshot) {
    DisplayAccessibility accessibility;
    // The label reads, for example, "Display 2, Studio".
    accessibility.label = "Display " + std::to_string(tile.number) + ", " + tile.name;
    accessibility.value = std::string(spoken(displayStatus(tile, snapshot.air)));
    // The readability note is appended only when one resolves, giving for example the status word
    // followed by ", " and its spoken text.
    if (const auto readability = ReadabilityPresentation::resolve(tile, snapshot.air)) {
        accessibility.value += ", " + readability->spoken;
    }
    // A tile counts as spotlit when the snapshot's spotlight equals this tile's id.
    const bool isSpotlit = snapshot.spotlight == tile.id;
    accessibility.description = DisplayKeyAction::hint(tile, isSpotlit, snapshot.air);
    return accessibility;
}

std::ostream& operator<<(std::ostream& out, const DisplayAccessibility& accessibility) {
    return out << "DisplayAccessibility(\"" << accessibility.label << "\", \"" << accessibility.value
               << "\", \"" << accessibility.description << "\")";
}

}  // namespace zoriva
