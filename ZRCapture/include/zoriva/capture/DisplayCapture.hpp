// What the Stage engine needs of capture: keep the running streams matched
// to a list of requests, stop them all, and read each display's latest frame.
// CaptureService is the one the application runs. Every member may be called
// from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zoriva/capture/CaptureCoordinator.hpp"
#include "zoriva/capture/CapturedFrame.hpp"

namespace zoriva {

class DisplayCapture {
public:
    virtual ~DisplayCapture() = default;

    // Called on a delivery thread after each stored frame.
    virtual void setOnFrame(CaptureCoordinator::OnFrame onFrame) = 0;
    // Called on any thread when a stream failed to start or update, or ended by itself.
    virtual void setOnStreamError(CaptureCoordinator::OnStreamError onStreamError) = 0;

    // Returns at once; an empty list stops every stream.
    virtual CaptureCoordinator::Task reconcile(const std::vector<CaptureRequest>& requests,
                                               const std::vector<std::string>& excludingBundleIDs) = 0;
    virtual CaptureCoordinator::Task stopAll() = 0;
    virtual std::optional<CapturedFrame> latestFrame(const DisplayID& display) const = 0;
};

}  // namespace zoriva
