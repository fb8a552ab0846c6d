// What a running stream was last configured with.
#pragma once

#include <ostream>
#include <set>
#include <string>

#include "zoriva/capture/CaptureRequest.hpp"

namespace zoriva {

struct AppliedCapture {
    CaptureRequest request{};
    std::set<std::string> excludedBundleIDs{};  // applications the stream's filter leaves out

    bool operator==(const AppliedCapture&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AppliedCapture& applied);

}  // namespace zoriva
