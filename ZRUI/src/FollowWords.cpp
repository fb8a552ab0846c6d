/*
 * Gives the title, summary and full sentence for each way the spotlight can follow, from one table
 * indexed by FollowKind's value; the snapshot overload puts a locked spotlight first.
 */
#include "zoriva/ui/FollowWords.hpp"

#include <array>

namespace zoriva {

namespace {

struct FollowText {
    std::string_view title;
    std::string_view summary;
    std::string_view sentence;
};

// Entries must follow FollowKind's enumerator order, since wordsOf indexes by its numeric value.
constexpr std::array<FollowText, 4> followWords{{
    {"Off", "The spotlight moves only when you move it", "The spotlight stays where you put it."},
    {"Actions", "Follows clicks, typing and scrolling",
     "The spotlight follows you to the display where you click, type or scroll."},
    {"Cursor", "Follows the pointer once it settles",
     "The spotlight follows your pointer once it settles on a display."},
    {"Window", "Follows the front window", "The spotlight follows the front window."},
}};

const FollowText& wordsOf(FollowKind follow) { return followWords[static_cast<std::size_t>(follow)]; }

}  // namespace

std::string_view title(FollowKind follow) { return wordsOf(follow).title; }
std::string_view summary(FollowKind follow) { return wordsOf(follow).summary; }
std::string_view sentence(FollowKind follow) { return wordsOf(follow).sentence; }

std::string sentence(const StageSnapshot& snapshot) {
    // A lock wins only while a spotlit tile exists. For example, a lock on display 3 reads "The
    // spotlight is locked on display 3"; without a spotlit tile, the follow kind's sentence is
    // used.
    if (snapshot.isSpotlightLocked) {
        if (const auto spotlit = snapshot.spotlightTile()) {
            return "The spotlight is locked on display " + std::to_string(spotlit->number);
        }
    }
    return std::string(sentence(snapshot.follow));
}

}  // namespace zoriva
