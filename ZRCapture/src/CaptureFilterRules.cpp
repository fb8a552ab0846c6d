#include "zoriva/capture/CaptureFilterRules.hpp"

#include <algorithm>
#include <cctype>

namespace zoriva::CaptureFilterRules {

std::string normalizedBundleID(std::string_view id) {
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(id.begin(), id.end(), isBlank);
    const auto last = std::find_if_not(id.rbegin(), id.rend(), isBlank).base();
    std::string normalized = first < last ? std::string(first, last) : std::string();
    for (char& c : normalized) c = char(std::tolower(static_cast<unsigned char>(c)));
    return normalized;
}

std::set<std::string> excludedBundleIDs(const std::vector<std::string>& ids,
                                        const std::optional<std::string>& ownBundleID) {
    std::set<std::string> excluded;
    if (ownBundleID) excluded.insert(normalizedBundleID(*ownBundleID));
    for (const std::string& id : ids) excluded.insert(normalizedBundleID(id));
    excluded.erase("");
    return excluded;
}

}  // namespace zoriva::CaptureFilterRules
