// Turns the platform's raw displays into the published list: mirror sets fold
// into one display, every display gets an identity that survives restarts and
// stays distinct between identical monitors, and each is named and measured.
// Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/topology/RawDisplay.hpp"

namespace zoriva {

struct TopologyBuilder {
    // One display per mirror set, ordered by cgDisplayID. The representative
    // is the mirror master, else the first active member, else the first; it
    // is main when any member is, and borrows a screen name and rate from the
    // first member that has them. A repeated cgDisplayID keeps its first entry.
    static std::vector<RawDisplay> mirrorRepresentatives(const std::vector<RawDisplay>& raws);

    // The trimmed, upper-cased UUID when there is a non-blank one, else
    // "edid-VVVV-MMMM-SSSSSSSS" in upper-case hexadecimal (padded, never cut).
    static std::string baseIdentity(const RawDisplay& raw);

    // A display is its base identity when that names it alone: it has a UUID
    // or an EDID serial number, and no other display shares it. Otherwise what
    // it reports cannot tell it from a twin, and the port it is plugged into
    // does: "@" and the connector are appended, so its identity stays when a
    // twin leaves. Displays with no connector that share a base are ordered
    // by (unit, cgDisplayID); the first keeps it, the k-th gets "#k".
    static std::map<std::uint32_t, DisplayID> uniqueIdentities(const std::vector<RawDisplay>& raws);

    // The one display flagged main; with none or several flagged, the first
    // candidate at (0, 0), else the leftmost, topmost, lowest-numbered. None
    // only when there are no displays.
    static std::optional<std::uint32_t> mainDisplay(const std::vector<RawDisplay>& raws);

    // The published list in desk order. Displays whose bounds are not finite
    // or smaller than one point either way are left out.
    static std::vector<DisplayDescriptor> descriptors(const std::vector<RawDisplay>& raws,
                                                      const std::set<std::uint32_t>& virtualIDs);
};

}  // namespace zoriva
