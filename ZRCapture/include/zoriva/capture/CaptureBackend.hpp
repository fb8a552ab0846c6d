// The three roles a capture platform plays for the coordinator. Every call
// comes from the coordinator's worker thread, one at a time, and blocks until
// the platform has answered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "zoriva/capture/CaptureRequest.hpp"
#include "zoriva/capture/CaptureResult.hpp"
#include "zoriva/capture/StreamReceiver.hpp"

namespace zoriva {

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // A new size, frame rate or pointer setting, without restarting.
    virtual CaptureStatus updateConfiguration(const CaptureRequest& request) = 0;
    // Stops capturing and detaches the receiver.
    virtual CaptureStatus stop() = 0;
    // Detaches the receiver at once, so no further samples arrive.
    virtual void detachOutput() = 0;
};

// A snapshot of what can be captured now.
class CaptureSession {
public:
    virtual ~CaptureSession() = default;
    // Builds the content filter and configuration and starts a stream that
    // delivers to `receiver`. A display missing from the snapshot fails with
    // captureError::DisplayNotFound.
    virtual CaptureResult<std::shared_ptr<CaptureStream>> startStream(
        const CaptureRequest& request, const std::set<std::string>& excludedBundleIDs,
        std::shared_ptr<StreamReceiver> receiver) = 0;
    // Rebuilds the running stream's content filter from this snapshot.
    virtual CaptureStatus updateFilter(CaptureStream& stream, const CaptureRequest& request,
                                       const std::set<std::string>& excludedBundleIDs) = 0;
    // The processes of the applications in this snapshot.
    virtual std::set<std::uint32_t> runningProcessIDs() const = 0;
};

class CaptureBackend {
public:
    // An application's identifier as the platform reports it, and its process.
    using LaunchHandler = std::function<void(std::string_view applicationID, std::uint32_t processID)>;

    virtual ~CaptureBackend() = default;
    virtual CaptureResult<std::shared_ptr<CaptureSession>> makeSession() = 0;
    // Calls `handler`, on any thread, for each application the platform
    // sees launching, for as long as the returned registration lives. None
    // where the platform reports no launches.
    virtual std::shared_ptr<void> observeApplicationLaunches(LaunchHandler handler) {
        (void)handler;
        return nullptr;
    }
};

}  // namespace zoriva
