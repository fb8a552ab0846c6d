/*
 * Builds one row of the display list: number, name, status word, an optional readability note, a
 * share button and, only for shared tiles that are not locked, a blank button. Each button carries
 * a short title, a help text, a spoken phrase such as "Share display 3", the intent it sends and
 * two flags, which the stream operator prints as "requires hold" and "on".
 */
#include "zoriva/ui/DisplayRowPresentation.hpp"

#include "zoriva/ui/DisplayStatus.hpp"

namespace zoriva {

namespace {

// Always returns a button; which one depends on the first flag that matches, in the order below.
DisplayRowButton shareButton(const DisplayTile& tile) {
    const std::string number = std::to_string(tile.number);
    // Indistinct is checked before never-share, so a tile with both flags gets this help text;
    // both branches send the same unlock intent.
    if (tile.isIndistinct) {
        return {"Allow", "Can't tell this display from a private one. Click if it is another display",
                "Allow sharing display " + number, intent::SetNeverShare{tile.id, false}, false, false};
    }
    if (tile.isNeverShare) {
        return {"Allow", "Never shared. Click to allow sharing", "Allow sharing display " + number,
                intent::SetNeverShare{tile.id, false}, false, false};
    }
    // A shared tile's button removes it and sets only the last flag.
    if (tile.isShared) {
        return {"Shared", "Shared. Click to remove", "Stop sharing display " + number,
                intent::SetShared{tile.id, false}, false, true};
    }
    // A plain unshared tile offers to add itself, with both flags off.
    return {"Add", "Not shared. Click to add", "Share display " + number, intent::SetShared{tile.id, true}, false,
            false};
}

std::optional<DisplayRowButton> blankButton(const DisplayTile& tile) {
    // Locked or unshared tiles have no blank button.
    if (tile.isNeverShare || !tile.isShared) return std::nullopt;
    const std::string number = std::to_string(tile.number);
    // Revealing sets both trailing flags, while blanking sets neither.
    if (tile.isBlanked) {
        return DisplayRowButton{"Reveal", "Blanked. Hold to reveal", "Reveal display " + number,
                                intent::SetBlank{tile.id, false}, true, true};
    }
    return DisplayRowButton{"Blank", "Blank this display", "Blank display " + number, intent::SetBlank{tile.id, true},
                            false, false};
}

}  // namespace

// The status word depends on the air state, so the same shared tile reads READY on the slate and
// LIVE once live.
DisplayRowPresentation DisplayRowPresentation::resolve(const DisplayTile& tile, AirState air) {
    return {std::to_string(tile.number),
            tile.name,
            std::string(word(displayStatus(tile, air))),
            ReadabilityPresentation::resolve(tile, air),
            shareButton(tile),
            blankButton(tile)};
}

std::ostream& operator<<(std::ostream& out, const DisplayRowButton& button) {
    return out << "DisplayRowButton(\"" << button.title << "\", \"" << button.help << "\" -> " << button.intent
               << (button.requiresHold ? ", requires hold" : "") << (button.isOn ? ", on" : "") << ")";
}

std::ostream& operator<<(std::ostream& out, const DisplayRowPresentation& row) {
    out << "DisplayRowPresentation(" << row.number << " " << row.name << ", " << row.status << ", share "
        << row.share;
    // The blank button is printed only when present.
    if (row.blank) out << ", blank " << *row.blank;
    return out << ")";
}

}  // namespace zoriva
