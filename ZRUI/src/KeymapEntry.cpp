/*
 * Prints a keymap entry as its quoted title and its keys, adding the quoted conflict only when one
 * is set.
 */
#include "zoriva/ui/KeymapEntry.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const KeymapEntry& entry) {
    out << "KeymapEntry(\"" << entry.title << "\", " << entry.keys;
    if (entry.conflict) out << ", \"" << *entry.conflict << "\"";
    return out << ")";
}

}  // namespace zoriva
