/*
 * A scriptable capture backend whose nested Session and Stream keep all shared state in the
 * backend under one mutex. Each platform call opens a Call, which records its name and notices
 * overlap, and then consults one-shot failures per display. Each display's newest stream lives in
 * m_latest, filtered by its stopped and detached flags. Frames and stream endings reach the
 * receiver on a thread that the caller joins.
 */
#include "FakeCaptureBackend.hpp"

#include <algorithm>
#include <thread>

#include "zoriva/foundation/MemorySurface.hpp"

namespace zoriva {

class FakeCaptureBackend::Stream final : public CaptureStream {
public:
    Stream(FakeCaptureBackend& backend, CaptureRequest request, std::shared_ptr<StreamReceiver> receiver)
        : m_backend(backend), request(std::move(request)), receiver(std::move(receiver)) {}

    CaptureStatus updateConfiguration(const CaptureRequest& updated) override {
        // The Call is made before the lock because record takes the same non-recursive mutex; in
        // the other order this would deadlock.
        const Call call(m_backend, "update-configuration " + updated.display.raw);
        const std::lock_guard lock(m_backend.m_mutex);
        // A failed update keeps the old request, so running() and later frames keep the previous
        // size.
        if (auto failure = m_backend.take(m_backend.m_updateFailures, updated.display)) return *failure;
        request = updated;
        return {};
    }

    CaptureStatus stop() override {
        const Call call(m_backend, "stop " + request.display.raw);
        const std::lock_guard lock(m_backend.m_mutex);
        // The stream is marked stopped before the failure check, so even a failing stop drops it
        // from running() and frame delivery.
        stopped = true;
        if (auto failure = m_backend.take(m_backend.m_stopFailures, request.display)) return *failure;
        return {};
    }

    // Detaching is not a recorded call, so it neither appears in calls() nor counts toward
    // overlap.
    void detachOutput() override {
        const std::lock_guard lock(m_backend.m_mutex);
        detached = true;
    }

    // Guarded by the backend's mutex.
    FakeCaptureBackend& m_backend;
    // Replaced only by a successful configuration update; each delivered frame takes its size from
    // here.
    CaptureRequest request;
    std::shared_ptr<StreamReceiver> receiver;
    bool stopped = false;
    bool detached = false;
};

class FakeCaptureBackend::Session final : public CaptureSession {
public:
    Session(FakeCaptureBackend& backend, std::set<std::uint32_t> processIDs)
        : m_backend(backend), m_processIDs(std::move(processIDs)) {}

    CaptureResult<std::shared_ptr<CaptureStream>> startStream(
        const CaptureRequest& request, const std::set<std::string>& /*excluded*/,
        std::shared_ptr<StreamReceiver> receiver) override {
        const Call call(m_backend, "start " + request.display.raw);
        std::unique_lock lock(m_backend.m_mutex);
        // Stored before the hold and the failure check, so receiver() returns it even for a start
        // that is blocked or fails.
        m_backend.m_receivers[request.display] = receiver;
        if (m_backend.m_holding) {
            m_backend.m_startHeld = true;
            // This wakes waitForHeldStart. The wait then releases the mutex so the test can use
            // the backend, while this Call stays in progress, so any backend call made meanwhile
            // marks an overlap.
            m_backend.m_changed.notify_all();
            m_backend.m_changed.wait(lock, [&] { return !m_backend.m_holding; });
            m_backend.m_startHeld = false;
        }
        // A scripted failure is taken only after any hold ends, so it applies to the start the
        // test released.
        if (auto failure = m_backend.take(m_backend.m_startFailures, request.display)) return *failure;
        auto stream = std::make_shared<Stream>(m_backend, request, std::move(receiver));
        // This replaces any earlier stream of the display, which then no longer shows in running()
        // or detachedCount().
        m_backend.m_latest[request.display] = stream;
        return std::shared_ptr<CaptureStream>(stream);
    }

    CaptureStatus updateFilter(CaptureStream& /*stream*/, const CaptureRequest& request,
                               const std::set<std::string>& /*excluded*/) override {
        const Call call(m_backend, "update-filter " + request.display.raw);
        const std::lock_guard lock(m_backend.m_mutex);
        // Shares the update failures with updateConfiguration: a failNextUpdate is used by
        // whichever of the two runs first for that display.
        if (auto failure = m_backend.take(m_backend.m_updateFailures, request.display)) return *failure;
        return {};
    }

    // A set copied when the session was made, so setRunningProcessIDs affects only later sessions.
    std::set<std::uint32_t> runningProcessIDs() const override { return m_processIDs; }

private:
    FakeCaptureBackend& m_backend;
    std::set<std::uint32_t> m_processIDs;
};

FakeCaptureBackend::Call::Call(FakeCaptureBackend& backend, std::string name) : m_backend(backend) {
    // fetch_add returns the count before this call, so nonzero means another call was still
    // running; the flag then stays set.
    if (m_backend.m_inProgress.fetch_add(1) != 0) m_backend.m_overlapped = true;
    m_backend.record(std::move(name));
    // Widens the window in which an overlapping call would be seen.
    std::this_thread::yield();
}

FakeCaptureBackend::Call::~Call() { m_backend.m_inProgress.fetch_sub(1); }

CaptureResult<std::shared_ptr<CaptureSession>> FakeCaptureBackend::makeSession() {
    const Call call(*this, "session");
    const std::lock_guard lock(m_mutex);
    // The session failure is not taken, so sessions keep failing until failSessions receives
    // nullopt.
    if (m_sessionFailure) return *m_sessionFailure;
    return std::shared_ptr<CaptureSession>(std::make_shared<Session>(*this, m_processIDs));
}

void FakeCaptureBackend::failSessions(std::optional<CaptureFailure> failure) {
    const std::lock_guard lock(m_mutex);
    m_sessionFailure = std::move(failure);
}

void FakeCaptureBackend::failNextStart(const DisplayID& display, CaptureFailure failure) {
    const std::lock_guard lock(m_mutex);
    // A second failure for the same display replaces the first rather than queueing behind it.
    m_startFailures.insert_or_assign(display, std::move(failure));
}

void FakeCaptureBackend::failNextUpdate(const DisplayID& display, CaptureFailure failure) {
    const std::lock_guard lock(m_mutex);
    m_updateFailures.insert_or_assign(display, std::move(failure));
}

void FakeCaptureBackend::failNextStop(const DisplayID& display, CaptureFailure failure) {
    const std::lock_guard lock(m_mutex);
    m_stopFailures.insert_or_assign(display, std::move(failure));
}

void FakeCaptureBackend::setRunningProcessIDs(std::set<std::uint32_t> ids) {
    const std::lock_guard lock(m_mutex);
    m_processIDs = std::move(ids);
}

void FakeCaptureBackend::holdStarts() {
    const std::lock_guard lock(m_mutex);
    m_holding = true;
}

void FakeCaptureBackend::releaseStarts() {
    {
        const std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    // Notified after unlocking, so woken starts can take the mutex at once.
    m_changed.notify_all();
}

bool FakeCaptureBackend::waitForHeldStart(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_startHeld; });
}

std::shared_ptr<StreamReceiver> FakeCaptureBackend::receiver(const DisplayID& display) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_receivers.find(display);
    return found == m_receivers.end() ? nullptr : found->second;
}

std::shared_ptr<FakeCaptureBackend::Stream> FakeCaptureBackend::live(const DisplayID& display) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_latest.find(display);
    // Null when the display never started, or when its latest stream was stopped or detached.
    if (found == m_latest.end() || found->second->stopped || found->second->detached) return nullptr;
    return found->second;
}

int FakeCaptureBackend::deliverFrames(const DisplayID& display, int count, double hostTime) {
    int delivered = 0;
    // delivered and count are captured by reference; the join below keeps them alive and makes
    // delivered final before it is returned.
    std::thread queue([&] {
        const auto stream = live(display);
        if (!stream) return;
        for (int i = 0; i < count; ++i) {
            PixelSize size;
            {
                const std::lock_guard lock(m_mutex);
                // Checked before each frame, so a stop or detach during delivery ends it early,
                // and the result counts only frames handed over.
                if (stream->stopped || stream->detached) return;
                size = stream->request.pixelSize;
            }
            // ingest runs without the mutex held, so the receiver may call back into the backend,
            // such as to stop the stream, without deadlock.
            stream->receiver->ingest({.info = {.status = FrameInfo::complete},
                                      .surface = MemorySurface::make(size.width, size.height),
                                      .presentationSeconds = hostTime + i * 0.001},
                                     1e-9, 0);
            ++delivered;
        }
    });
    queue.join();
    return delivered;
}

void FakeCaptureBackend::endStream(const DisplayID& display, CaptureFailure failure) {
    const auto stream = live(display);
    if (!stream) return;
    {
        const std::lock_guard lock(m_mutex);
        // Marked stopped before reporting, so running() no longer lists the stream while the
        // receiver handles the failure.
        stream->stopped = true;
    }
    std::thread platform([&] { stream->receiver->streamStopped(failure); });
    platform.join();
}

std::vector<std::string> FakeCaptureBackend::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

bool FakeCaptureBackend::waitForCalls(const std::function<bool(const std::vector<std::string>&)>& ready,
                                      std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // ready is evaluated under the mutex on each notification, which record sends after every
    // call.
    return m_changed.wait_for(lock, timeout, [&] { return ready(m_calls); });
}

std::size_t FakeCaptureBackend::count(const std::string& call) const {
    const std::lock_guard lock(m_mutex);
    return std::size_t(std::count(m_calls.begin(), m_calls.end(), call));
}

std::map<DisplayID, CaptureRequest> FakeCaptureBackend::running() const {
    const std::lock_guard lock(m_mutex);
    std::map<DisplayID, CaptureRequest> live;
    for (const auto& [display, stream] : m_latest) {
        if (!stream->stopped && !stream->detached) live.emplace(display, stream->request);
    }
    return live;
}

std::size_t FakeCaptureBackend::detachedCount() const {
    const std::lock_guard lock(m_mutex);
    return std::size_t(std::count_if(m_latest.begin(), m_latest.end(),
                                     [](const auto& entry) { return entry.second->detached; }));
}

void FakeCaptureBackend::record(std::string call) {
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    m_changed.notify_all();
}

// The caller must hold m_mutex. The failure is erased as it is returned, so it applies to one call
// only.
std::optional<CaptureFailure> FakeCaptureBackend::take(std::map<DisplayID, CaptureFailure>& failures,
                                                       const DisplayID& display) {
    const auto found = failures.find(display);
    if (found == failures.end()) return std::nullopt;
    CaptureFailure failure = std::move(found->second);
    failures.erase(found);
    return failure;
}

}  // namespace zoriva
