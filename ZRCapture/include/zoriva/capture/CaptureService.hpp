// The one object through which the application captures displays: reconcile
// the running streams with a list of requests, stop everything, read the
// latest frame of a display and the capture statistics.
//
// `reconcile`, `stopAll`, `latestFrame` and the callback setters may be
// called from any thread; `stats` reads the media clock and so runs on the
// main thread.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zoriva/capture/CaptureCoordinator.hpp"
#include "zoriva/capture/CaptureStats.hpp"
#include "zoriva/capture/CapturedFrame.hpp"
#include "zoriva/capture/DisplayCapture.hpp"

namespace zoriva {

class CaptureService final : public DisplayCapture {
public:
    static constexpr double launchRetryDelay = 0.5;  // seconds
    // How long the destructor waits for a queued `stopAll` to be carried out.
    static constexpr std::chrono::seconds stopPatience{2};

    // `ownBundleID`, when known, is always left out of the capture.
    CaptureService(std::shared_ptr<CaptureBackend> backend, Scheduler& mainLoop,
                   std::optional<std::string> ownBundleID);
    // Waits up to `stopPatience` for the latest `stopAll`, so the streams are
    // stopped rather than dropped; the coordinator then discards what is left.
    ~CaptureService() override;
    CaptureService(const CaptureService&) = delete;
    CaptureService& operator=(const CaptureService&) = delete;

    // Called on the display's sample thread after each stored frame.
    void setOnFrame(CaptureCoordinator::OnFrame onFrame) override;
    // Called when a stream failed to start or update, or ended by itself.
    void setOnStreamError(CaptureCoordinator::OnStreamError onStreamError) override;

    // Returns at once; the task completes when the submission is carried out.
    CaptureCoordinator::Task reconcile(const std::vector<CaptureRequest>& requests,
                                       const std::vector<std::string>& excludingBundleIDs) override;
    CaptureCoordinator::Task stopAll() override;

    std::optional<CapturedFrame> latestFrame(const DisplayID& display) const override;
    std::map<DisplayID, CaptureStats> stats() const;

private:
    Scheduler& m_mainLoop;
    std::shared_ptr<CaptureCoordinator> m_coordinator;
    std::mutex m_stoppingMutex;  // guards `m_stopping`
    CaptureCoordinator::Task m_stopping;  // the latest stopAll
};

}  // namespace zoriva
