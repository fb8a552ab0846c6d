/*
 * Prints an applied capture as its request, then each excluded bundle identifier space-separated
 * inside braces.
 */
#include "zoriva/capture/AppliedCapture.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const AppliedCapture& applied) {
    out << "AppliedCapture(" << applied.request << " excluding {";
    for (const std::string& id : applied.excludedBundleIDs) out << " " << id;
    return out << " })";
}

}  // namespace zoriva
