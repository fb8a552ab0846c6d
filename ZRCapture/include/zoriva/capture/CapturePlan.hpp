// What to do to turn the running streams into the wished ones: stop, update
// in place, start. A change of size, rate or pointer is an update; only a
// change of the platform display behind an identity is a restart.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "zoriva/capture/AppliedCapture.hpp"
#include "zoriva/capture/CaptureRequest.hpp"

namespace zoriva {

struct CapturePlan {
    struct Update {
        CaptureRequest request{};
        bool configurationChanged = false;  // size, frame rate or pointer
        bool filterChanged = false;         // the content filter or the private displays changed

        bool operator==(const Update&) const = default;
    };

    static constexpr std::int64_t minimumPixels = 2;
    static constexpr std::int64_t maximumPixels = 16384;
    static constexpr std::int64_t minimumFramesPerSecond = 1;
    static constexpr std::int64_t maximumFramesPerSecond = 240;

    std::vector<DisplayID> stops{};  // by identity text
    std::vector<Update> updates{};   // in request order
    std::vector<CaptureRequest> starts{};

    // One request per display: the last one given for it, at the position of
    // its first, with size and rate clamped into range.
    static std::vector<CaptureRequest> normalized(const std::vector<CaptureRequest>& requests);

    static CapturePlan make(const std::map<DisplayID, AppliedCapture>& current,
                            const std::vector<CaptureRequest>& desired,
                            const std::set<std::string>& excludedBundleIDs, bool forceFilterRefresh);

    bool isEmpty() const { return stops.empty() && updates.empty() && starts.empty(); }

    bool operator==(const CapturePlan&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CapturePlan::Update& update);
std::ostream& operator<<(std::ostream& out, const CapturePlan& plan);

}  // namespace zoriva
