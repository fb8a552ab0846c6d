// Which applications' windows the capture leaves out.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zoriva::CaptureFilterRules {

// Trimmed of white space and lower-cased, the form identifiers are compared in.
std::string normalizedBundleID(std::string_view id);

// The application's own identifier (when known) and the given ones,
// normalized, without empty ones. The own identifier is always included.
std::set<std::string> excludedBundleIDs(const std::vector<std::string>& ids,
                                        const std::optional<std::string>& ownBundleID);

}  // namespace zoriva::CaptureFilterRules
