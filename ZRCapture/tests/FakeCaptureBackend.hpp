// A capture backend for tests. Streams run until stopped; the test can hold
// starts until it releases them, make sessions, starts, updates and stops
// fail, end a stream as the platform would, and deliver frames from a thread
// of their own. It records every call and notices when two overlap.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zoriva/capture/CaptureBackend.hpp"

namespace zoriva {

class FakeCaptureBackend final : public CaptureBackend {
public:
    class Stream;

    CaptureResult<std::shared_ptr<CaptureSession>> makeSession() override;

    // Failures, each used by the next call of its kind for that display (sessions: for good).
    void failSessions(std::optional<CaptureFailure> failure);
    void failNextStart(const DisplayID& display, CaptureFailure failure);
    void failNextUpdate(const DisplayID& display, CaptureFailure failure);
    void failNextStop(const DisplayID& display, CaptureFailure failure);
    // The processes every later session lists.
    void setRunningProcessIDs(std::set<std::uint32_t> ids);

    // While held, starts block inside the platform until released.
    void holdStarts();
    void releaseStarts();
    // Waits until a start is blocked by `holdStarts`; false after `timeout`.
    bool waitForHeldStart(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The receiver handed to the display's most recent start, whether or not
    // that start finished or the stream still runs.
    std::shared_ptr<StreamReceiver> receiver(const DisplayID& display) const;
    // Delivers `count` complete frames to the display's running stream from
    // another thread, one millisecond of host time apart from `hostTime`;
    // returns how many reached an attached receiver.
    int deliverFrames(const DisplayID& display, int count, double hostTime = 1);
    // The platform ends the display's running stream, reporting from another thread.
    void endStream(const DisplayID& display, CaptureFailure failure);

    // "start d", "update-filter d", "update-configuration d", "stop d", "session".
    std::vector<std::string> calls() const;
    // Waits until `calls()` satisfies `ready`; false after `timeout`.
    bool waitForCalls(const std::function<bool(const std::vector<std::string>&)>& ready,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    std::size_t count(const std::string& call) const;
    // Streams started and neither stopped nor detached, with their current request.
    std::map<DisplayID, CaptureRequest> running() const;
    std::size_t detachedCount() const;
    // True when two backend calls were ever in progress at once.
    bool overlapped() const { return m_overlapped.load(); }

private:
    class Session;
    friend class Session;
    friend class Stream;

    // Marks one backend call in progress for its lifetime.
    class Call {
    public:
        Call(FakeCaptureBackend& backend, std::string name);
        ~Call();

    private:
        FakeCaptureBackend& m_backend;
    };

    void record(std::string call);
    std::optional<CaptureFailure> take(std::map<DisplayID, CaptureFailure>& failures,
                                       const DisplayID& display);
    std::shared_ptr<Stream> live(const DisplayID& display) const;

    mutable std::mutex m_mutex;  // guards the members below
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::optional<CaptureFailure> m_sessionFailure;
    std::map<DisplayID, CaptureFailure> m_startFailures, m_updateFailures, m_stopFailures;
    std::set<std::uint32_t> m_processIDs;
    bool m_holding = false;
    bool m_startHeld = false;
    std::map<DisplayID, std::shared_ptr<Stream>> m_latest;
    std::map<DisplayID, std::shared_ptr<StreamReceiver>> m_receivers;

    std::atomic<int> m_inProgress{0};
    std::atomic<bool> m_overlapped{false};
};

}  // namespace zoriva
