/*
 * Computes which displays were added, removed or changed between two display lists, matched by
 * DisplayID, and prints the result on one line. Within a list, only the first descriptor with a
 * given id is compared.
 */
#include "zoriva/topology/TopologyChange.hpp"

#include <unordered_map>

namespace zoriva {

namespace {

using ByIdentity = std::unordered_map<DisplayID, const DisplayDescriptor*>;

ByIdentity byIdentity(const std::vector<DisplayDescriptor>& displays) {
    ByIdentity found;
    // emplace does not overwrite, so for a duplicated id the map keeps the first descriptor.
    for (const DisplayDescriptor& display : displays) found.emplace(display.id, &display);
    return found;
}

void printIDs(std::ostream& out, const char* sign, const std::vector<DisplayID>& ids) {
    for (const DisplayID& id : ids) out << " " << sign << id;
}

}  // namespace

TopologyChange::TopologyChange(const std::vector<DisplayDescriptor>& from,
                               const std::vector<DisplayDescriptor>& to) {
    const ByIdentity old = byIdentity(from);
    const ByIdentity updated = byIdentity(to);
    for (const DisplayDescriptor& display : to) {
        const auto before = old.find(display.id);
        // Skips later duplicates in `to`, so each id lands in at most one of added or changed, in
        // the order of `to`.
        if (updated.at(display.id) != &display) continue;
        if (before == old.end()) {
            added.push_back(display.id);
        } else if (*before->second != display) {
            changed.push_back(display.id);
        }
    }
    for (const DisplayDescriptor& display : from) {
        // Same first-occurrence rule for `from`. Removed ids keep the order of `from`.
        if (old.at(display.id) == &display && !updated.contains(display.id)) {
            removed.push_back(display.id);
        }
    }
}

// Added, removed and changed ids in turn, for example "TopologyChange( +a -b ~c )".
std::ostream& operator<<(std::ostream& out, const TopologyChange& change) {
    out << "TopologyChange(";
    printIDs(out, "+", change.added);
    printIDs(out, "-", change.removed);
    printIDs(out, "~", change.changed);
    return out << " )";
}

}  // namespace zoriva
