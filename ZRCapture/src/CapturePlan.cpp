/*
 * Turns capture requests into a plan of stops, updates and starts against the captures already
 * applied. normalized keeps one request per display: the last one given for it, at the position
 * where that display first appeared, and clamped into the allowed size and rate. make compares
 * each wanted request with the running one to choose between leaving it, updating it in place, or
 * restarting it.
 */
#include "zoriva/capture/CapturePlan.hpp"

#include <algorithm>
#include <unordered_map>

namespace zoriva {

namespace {

CaptureRequest clamped(CaptureRequest request) {
    auto& size = request.pixelSize;
    size.width = std::clamp(size.width, CapturePlan::minimumPixels, CapturePlan::maximumPixels);
    size.height = std::clamp(size.height, CapturePlan::minimumPixels, CapturePlan::maximumPixels);
    request.framesPerSecond = std::clamp(request.framesPerSecond, CapturePlan::minimumFramesPerSecond,
                                         CapturePlan::maximumFramesPerSecond);
    return request;
}

bool configurationDiffers(const CaptureRequest& applied, const CaptureRequest& wanted) {
    return applied.pixelSize != wanted.pixelSize ||
           applied.framesPerSecond != wanted.framesPerSecond ||
           applied.showsCursor != wanted.showsCursor;
}

}  // namespace

std::vector<CaptureRequest> CapturePlan::normalized(const std::vector<CaptureRequest>& requests) {
    std::vector<CaptureRequest> kept;
    std::unordered_map<DisplayID, std::size_t> position;
    for (const CaptureRequest& request : requests) {
        // Example: requests A at 30 fps, B, then A at 500 fps yield [A at 500 fps clamped to
        // maximumFramesPerSecond, B]; the later A overwrites the earlier one in place.
        const auto [found, isNew] = position.try_emplace(request.display, kept.size());
        if (isNew) {
            kept.push_back(clamped(request));
        } else {
            kept[found->second] = clamped(request);
        }
    }
    return kept;
}

CapturePlan CapturePlan::make(const std::map<DisplayID, AppliedCapture>& current,
                              const std::vector<CaptureRequest>& desired,
                              const std::set<std::string>& excludedBundleIDs,
                              bool forceFilterRefresh) {
    // make normalizes again, so callers may pass raw requests.
    const std::vector<CaptureRequest> wanted = normalized(desired);
    CapturePlan plan;
    for (const auto& [display, applied] : current) {
        const bool named = std::any_of(wanted.begin(), wanted.end(), [&](const CaptureRequest& r) {
            return r.display == display;
        });
        if (!named) plan.stops.push_back(display);
    }
    for (const CaptureRequest& request : wanted) {
        const auto running = current.find(request.display);
        if (running == current.end()) {
            plan.starts.push_back(request);
        } else if (running->second.request.cgDisplayID != request.cgDisplayID) {
            plan.stops.push_back(request.display);
            plan.starts.push_back(request);
        } else {
            const bool configurationChanged = configurationDiffers(running->second.request, request);
            // A filter update is forced by pending launches, or needed when the exclusion set or
            // the private displays differ; a request with neither this nor a configuration change
            // is left out of the plan.
            const bool filterChanged = forceFilterRefresh ||
                                       running->second.excludedBundleIDs != excludedBundleIDs ||
                                       running->second.request.privateDisplays != request.privateDisplays;
            if (configurationChanged || filterChanged) {
                plan.updates.push_back({request, configurationChanged, filterChanged});
            }
        }
    }
    // Sorting merges the restart stops, appended after the others, into display order; starts and
    // updates keep the order of the requests.
    std::sort(plan.stops.begin(), plan.stops.end());
    return plan;
}

// Prints only the change flags that are set.
std::ostream& operator<<(std::ostream& out, const CapturePlan::Update& update) {
    return out << "Update(" << update.request << (update.configurationChanged ? " configuration" : "")
               << (update.filterChanged ? " filter" : "") << ")";
}

std::ostream& operator<<(std::ostream& out, const CapturePlan& plan) {
    out << "CapturePlan(stops:";
    for (const DisplayID& display : plan.stops) out << " " << display;
    out << "; updates:";
    for (const auto& update : plan.updates) out << " " << update;
    out << "; starts:";
    for (const auto& request : plan.starts) out << " " << request;
    return out << ")";
}

}  // namespace zoriva
