/*
 * Thin front over a CaptureCoordinator built from the backend, the app's own bundle ID, a launch
 * retry delay and the main loop, which is then told to observe application launches. Request lists
 * go to the coordinator whole through submit. stopAll submits empty lists and keeps the returned
 * task so the destructor can wait on it. Frame and stats reads go straight to the coordinator's
 * store.
 */
#include "zoriva/capture/CaptureService.hpp"

namespace zoriva {

CaptureService::CaptureService(std::shared_ptr<CaptureBackend> backend, Scheduler& mainLoop,
                               std::optional<std::string> ownBundleID)
    : m_mainLoop(mainLoop),
      m_coordinator(CaptureCoordinator::make(std::move(backend), std::move(ownBundleID),
                                             launchRetryDelay, mainLoop)) {
    m_coordinator->observeApplicationLaunches();
}

CaptureService::~CaptureService() {
    CaptureCoordinator::Task stopping;
    {
        const std::lock_guard lock(m_stoppingMutex);
        stopping = m_stopping;
    }
    // Waits at most stopPatience, and only for a task stopAll stored; copying it under the lock
    // lets the wait run without holding the mutex.
    if (stopping.valid()) stopping.wait_for(stopPatience);
}

void CaptureService::setOnFrame(CaptureCoordinator::OnFrame onFrame) {
    m_coordinator->setOnFrame(std::move(onFrame));
}

void CaptureService::setOnStreamError(CaptureCoordinator::OnStreamError onStreamError) {
    m_coordinator->setOnStreamError(std::move(onStreamError));
}

CaptureCoordinator::Task CaptureService::reconcile(const std::vector<CaptureRequest>& requests,
                                                   const std::vector<std::string>& excludingBundleIDs) {
    return m_coordinator->submit(requests, excludingBundleIDs);
}

CaptureCoordinator::Task CaptureService::stopAll() {
    // Stopping takes the same submit path as reconcile, with nothing requested and nothing
    // excluded.
    auto stopping = m_coordinator->submit({}, {});
    const std::lock_guard lock(m_stoppingMutex);
    m_stopping = stopping;
    return stopping;
}

std::optional<CapturedFrame> CaptureService::latestFrame(const DisplayID& display) const {
    return m_coordinator->store()->latestFrame(display);
}

std::map<DisplayID, CaptureStats> CaptureService::stats() const {
    return m_coordinator->store()->stats(m_mainLoop.now());
}

}  // namespace zoriva
