/*
 * Brings bundle identifiers into one comparable form, trimmed and lowercased byte by byte, and
 * builds the exclusion set from the requested IDs plus the application's own.
 */
#include "zoriva/capture/CaptureFilterRules.hpp"

#include <cctype>

#include "zoriva/foundation/Trimmed.hpp"

namespace zoriva::CaptureFilterRules {

std::string normalizedBundleID(std::string_view id) {
    std::string normalized = trimmed(id);
    for (char& c : normalized) c = char(std::tolower(static_cast<unsigned char>(c)));
    return normalized;
}

std::set<std::string> excludedBundleIDs(const std::vector<std::string>& ids,
                                        const std::optional<std::string>& ownBundleID) {
    std::set<std::string> excluded;
    if (ownBundleID) excluded.insert(normalizedBundleID(*ownBundleID));
    for (const std::string& id : ids) excluded.insert(normalizedBundleID(id));
    // IDs that normalize to an empty string are dropped, so they never count as an exclusion.
    excluded.erase("");
    return excluded;
}

}  // namespace zoriva::CaptureFilterRules
