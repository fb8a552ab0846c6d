/*
 * Brings the running display streams in line with the most recently submitted capture requests.
 * submit normalizes the requests and exclusions on the caller's thread; the serial worker then
 * records them as the desired state and runs perform. perform snapshots the applied captures under
 * m_stateMutex, builds a CapturePlan, and carries out its stops, then its updates, then its
 * starts, all sharing one lazily fetched session. Each stream entry carries a generation, and stop
 * notices, failed updates and late starts only remove the entry of their own generation, so a
 * replaced stream never removes its successor. A launch of an excluded application marks its
 * process pending and replays the desired state until the session lists that process or the
 * attempts run out.
 */
#include "zoriva/capture/CaptureCoordinator.hpp"

#include <algorithm>
#include <utility>

#include "SerialWorker.hpp"
#include "zoriva/capture/CaptureFilterRules.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

// A platform thread that briefly holds the coordinator must not be the one to
// destroy it: the destructor waits for the worker, and the worker may be
// waiting for that very thread inside a stream command.
void releaseOnMainLoop(Scheduler& mainLoop, std::shared_ptr<CaptureCoordinator> coordinator) {
    // The posted lambda takes over the strong reference, so if it is the last one, the coordinator
    // is destroyed on the main loop when the lambda is discarded, not on the platform thread.
    mainLoop.post([coordinator = std::move(coordinator)] {});
}

}  // namespace

// Returns the current callback set under the box's lock; callers invoke it after the lock is
// released, and a concurrent setter swaps the pointer without touching the copy already handed
// out.
std::shared_ptr<const CaptureCoordinator::Callbacks> CaptureCoordinator::CallbackBox::current() {
    const std::lock_guard lock(mutex);
    return callbacks;
}

// Hands out a shared_ptr because makeReceiver, observeApplicationLaunches and replayLater take
// weak_from_this, which needs shared ownership.
std::shared_ptr<CaptureCoordinator> CaptureCoordinator::make(std::shared_ptr<CaptureBackend> backend,
                                                             std::optional<std::string> ownBundleID,
                                                             double launchRetryDelay,
                                                             Scheduler& mainLoop) {
    return std::shared_ptr<CaptureCoordinator>(new CaptureCoordinator(
        std::move(backend), std::move(ownBundleID), launchRetryDelay, mainLoop));
}

CaptureCoordinator::CaptureCoordinator(std::shared_ptr<CaptureBackend> backend,
                                       std::optional<std::string> ownBundleID,
                                       double launchRetryDelay, Scheduler& mainLoop)
    : m_backend(std::move(backend)),
      m_ownBundleID(std::move(ownBundleID)),
      m_launchRetryDelay(launchRetryDelay),
      m_mainLoop(mainLoop),
      m_log(ZRLog::logger("capture")),
      m_worker(std::make_unique<SerialWorker>()) {}

// The worker is stopped first so no perform can run alongside teardown. Streams and the launch
// observer are moved out under the lock and released outside it, and the store is emptied last so
// that latestFrame finds no slot afterwards.
CaptureCoordinator::~CaptureCoordinator() {
    m_worker->stop();
    std::map<DisplayID, Entry> entries;
    std::shared_ptr<void> launchObserver;
    {
        const std::lock_guard lock(m_stateMutex);
        entries.swap(m_state.streams);
        launchObserver.swap(m_state.launchObserver);
    }
    launchObserver.reset();
    for (const auto& [display, entry] : entries) {
        if (entry.stream) entry.stream->detachOutput();
    }
    m_store->closeAll();
}

// An empty request list still runs perform, which stops every stream, but it stores no desired
// state, so later launch replays do nothing. Two requests for the same display collapse to the
// last one, clamped.
CaptureCoordinator::Task CaptureCoordinator::submit(const std::vector<CaptureRequest>& requests,
                                                    const std::vector<std::string>& excludingBundleIDs) {
    Desired desired{CapturePlan::normalized(requests),
                    CaptureFilterRules::excludedBundleIDs(excludingBundleIDs, m_ownBundleID)};
    return m_worker->enqueue([this, desired = std::move(desired)] {
        {
            const std::lock_guard lock(m_stateMutex);
            m_state.desired = desired.requests.empty() ? std::nullopt : std::optional(desired);
        }
        perform(desired);
    });
}

// Copy-on-write: builds a new Callbacks from the current one with only onFrame replaced, so a
// receiver that already fetched the old set keeps using a consistent pair.
void CaptureCoordinator::setOnFrame(OnFrame onFrame) {
    const std::lock_guard lock(m_callbacks->mutex);
    auto updated = std::make_shared<Callbacks>(*m_callbacks->callbacks);
    updated->onFrame = std::move(onFrame);
    m_callbacks->callbacks = std::move(updated);
}

// Same copy-on-write swap as setOnFrame, for the error callback.
void CaptureCoordinator::setOnStreamError(OnStreamError onStreamError) {
    const std::lock_guard lock(m_callbacks->mutex);
    auto updated = std::make_shared<Callbacks>(*m_callbacks->callbacks);
    updated->onStreamError = std::move(onStreamError);
    m_callbacks->callbacks = std::move(updated);
}

// Runs on the worker. The snapshot is taken under the lock but the plan runs without it, because
// stream commands may wait on platform threads. Pending launches force a filter refresh on every
// running stream, and settle runs even when the plan is empty.
void CaptureCoordinator::perform(const Desired& desired) {
    std::map<DisplayID, AppliedCapture> current;
    std::set<std::uint32_t> pending;
    {
        const std::lock_guard lock(m_stateMutex);
        for (const auto& [display, entry] : m_state.streams) current.emplace(display, entry.applied);
        pending = m_state.pendingLaunches;
    }
    const CapturePlan plan =
        CapturePlan::make(current, desired.requests, desired.excludedBundleIDs, !pending.empty());
    // Fetched at most once per reconcile, and only if an update with a filter change or a start
    // asks for it.
    SessionSlot session;
    if (!plan.isEmpty()) {
        m_log->debug("reconcile: stop {}, update {}, start {}", plan.stops.size(), plan.updates.size(),
                     plan.starts.size());
        // Stops run first, so a display whose cgDisplayID changed is torn down before its
        // replacement starts.
        for (const DisplayID& display : plan.stops) stop(display);
        for (const auto& update : plan.updates) apply(update, desired.excludedBundleIDs, session);
        for (const auto& request : plan.starts) start(request, desired.excludedBundleIDs, session);
    }
    settle(pending, session);
}

// Caches the first makeSession result in the slot, failures included, so a failed fetch is logged
// once and every later step of the same reconcile sees that same failure.
const CaptureCoordinator::SessionResult& CaptureCoordinator::resolve(SessionSlot& session) {
    if (!session.fetched) {
        session.fetched = m_backend->makeSession();
        if (!session.fetched->ok()) {
            m_log->error("shareable content unavailable: {}", description(session.fetched->failure()));
        }
    }
    return *session.fetched;
}

// Removes the entry whatever its generation and closes its store slot so no later frame of it is
// kept, then stops the stream outside the lock. A stop error is only logged, never passed to
// onStreamError.
void CaptureCoordinator::stop(const DisplayID& display) {
    std::optional<Entry> entry;
    {
        const std::lock_guard lock(m_stateMutex);
        const auto found = m_state.streams.find(display);
        if (found == m_state.streams.end()) return;
        entry = std::move(found->second);
        m_state.streams.erase(found);
    }
    m_store->close(display, entry->generation);
    // An entry that is still starting has no stream yet; start then finds its generation gone and
    // stops the new stream itself.
    if (!entry->stream) return;
    if (const CaptureStatus stopped = entry->stream->stop(); !stopped.ok()) {
        m_log->debug("stop {}: {}", display.raw, description(stopped.failure()));
    }
}

// Works on a copy of the entry so the stream can be driven outside the lock. Filter changes go
// through the session and configuration changes through the stream; the configuration is changed
// only when the filter step, if any, succeeded.
void CaptureCoordinator::apply(const CapturePlan::Update& update, const std::set<std::string>& excluded,
                               SessionSlot& session) {
    const DisplayID& display = update.request.display;
    std::optional<Entry> entry;
    {
        const std::lock_guard lock(m_stateMutex);
        const auto found = m_state.streams.find(display);
        // Nothing to update while the stream is still starting or already gone.
        if (found == m_state.streams.end() || !found->second.stream) return;
        entry = found->second;
    }
    CaptureStatus status;
    if (update.filterChanged) {
        const SessionResult& resolved = resolve(session);
        status = resolved.ok()
                     ? resolved.value()->updateFilter(*entry->stream, update.request, excluded)
                     : CaptureStatus(resolved.failure());
    }
    if (status.ok() && update.configurationChanged) {
        status = entry->stream->updateConfiguration(update.request);
    }
    if (status.ok()) {
        const std::lock_guard lock(m_stateMutex);
        const auto found = m_state.streams.find(display);
        // Records the new applied capture only if the entry was not replaced meanwhile, so the
        // next plan compares against what that stream really has.
        if (found != m_state.streams.end() && found->second.generation == entry->generation) {
            found->second.applied = AppliedCapture{update.request, excluded};
        }
        return;
    }
    // On failure the stream is torn down, but the error is reported only if this call removed the
    // entry, so a stop notice that removed it first does not produce a second report.
    const bool removed = remove(display, entry->generation).has_value();
    m_store->close(display, entry->generation);
    (void)entry->stream->stop();
    if (removed) report(display, status.failure());
}

// The entry is registered with a null stream and the store slot opened before the platform starts
// the stream, so its first frames are accepted and a stop notice or replacement can already match
// the generation.
void CaptureCoordinator::start(const CaptureRequest& request, const std::set<std::string>& excluded,
                               SessionSlot& session) {
    const DisplayID& display = request.display;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(m_stateMutex);
        // Generations only grow: successive starts get n, n+1, n+2, so a receiver from an earlier
        // start never matches a later entry.
        generation = m_state.nextGeneration++;
        m_state.streams[display] = Entry{generation, AppliedCapture{request, excluded}, nullptr};
    }
    m_store->open(display, generation);
    auto receiver = makeReceiver(display, generation);

    const SessionResult& resolved = resolve(session);
    const CaptureResult<std::shared_ptr<CaptureStream>> started =
        resolved.ok() ? resolved.value()->startStream(request, excluded, std::move(receiver))
                      : CaptureResult<std::shared_ptr<CaptureStream>>(resolved.failure());
    if (started.ok()) {
        bool stored = false;
        {
            const std::lock_guard lock(m_stateMutex);
            const auto found = m_state.streams.find(display);
            if (found != m_state.streams.end() && found->second.generation == generation) {
                found->second.stream = started.value();
                stored = true;
            }
        }
        // Removed or replaced while the platform was starting it.
        if (!stored) (void)started.value()->stop();
        return;
    }
    // A failed start leaves neither entry nor store slot behind; onStreamError hears of it only
    // when this call removed the entry.
    const bool removed = remove(display, generation).has_value();
    m_store->close(display, generation);
    if (removed) report(display, started.failure());
}

// onFrame holds the callback box rather than the coordinator, so frame delivery neither keeps the
// coordinator alive nor takes its state lock. onStop holds only a weak reference, and a notice
// arriving after destruction is dropped.
std::shared_ptr<StreamReceiver> CaptureCoordinator::makeReceiver(const DisplayID& display,
                                                                 std::uint64_t generation) {
    auto onFrame = [callbacks = m_callbacks](const DisplayID& framed) {
        if (const auto current = callbacks->current(); current->onFrame) current->onFrame(framed);
    };
    auto onStop = [weak = weak_from_this(), &mainLoop = m_mainLoop](
                      const DisplayID& stopped, std::uint64_t itsGeneration, const CaptureFailure& error) {
        if (auto coordinator = weak.lock()) {
            coordinator->streamStopped(stopped, itsGeneration, error);
            // The strong reference taken for the call is handed to the main loop to drop, as
            // releaseOnMainLoop explains.
            releaseOnMainLoop(mainLoop, std::move(coordinator));
        }
    };
    return std::make_shared<StreamReceiver>(display, generation, m_store, std::move(onFrame),
                                            std::move(onStop));
}

// Clears the pending processes that the session now lists as running. Without a usable session
// every pending process counts as seen and is cleared. Otherwise each round that leaves processes
// unseen spends one attempt: with 3 left, three such rounds bring it to 2, 1, then 0, and at 0 the
// unseen ones are dropped instead of retried. Processes added after perform's snapshot stay
// pending.
void CaptureCoordinator::settle(const std::set<std::uint32_t>& pending, const SessionSlot& session) {
    if (pending.empty()) return;
    const bool fetched = session.fetched && session.fetched->ok();
    const std::set<std::uint32_t> seen = fetched ? session.fetched->value()->runningProcessIDs() : pending;
    bool retry = false;
    {
        const std::lock_guard lock(m_stateMutex);
        std::vector<std::uint32_t> unseen;
        for (const std::uint32_t process : pending) {
            if (seen.contains(process)) {
                m_state.pendingLaunches.erase(process);
            } else {
                unseen.push_back(process);
            }
        }
        if (unseen.empty()) return;
        m_state.launchAttemptsLeft -= 1;
        retry = m_state.launchAttemptsLeft > 0;
        if (!retry) {
            for (const std::uint32_t process : unseen) m_state.pendingLaunches.erase(process);
        }
    }
    if (retry) replayLater();
}

// Runs on the platform's thread. A notice from a generation that is already removed or replaced is
// ignored. The parting entry owns the stream and is moved into a worker task, so the stream is
// released on the worker.
void CaptureCoordinator::streamStopped(const DisplayID& display, std::uint64_t generation,
                                       const CaptureFailure& error) {
    std::optional<Entry> parting = remove(display, generation);
    if (!parting) return;
    m_store->close(display, generation);
    report(display, error);
    // Not released inside the stream's own stop notice.
    (void)m_worker->enqueue([parting = std::move(parting)] {});
}

// Logs the failure, then calls onStreamError on whichever thread reported it, outside the state
// lock.
void CaptureCoordinator::report(const DisplayID& display, const CaptureFailure& error) {
    m_log->error("stream for {} ended: {}", display.raw, description(error));
    if (const auto current = m_callbacks->current(); current->onStreamError) {
        current->onStreamError(display, error);
    }
}

// Launches that come with an empty application ID are ignored. The previous observer is swapped
// out under the lock and released only when `previous` leaves scope, after the lock is dropped.
void CaptureCoordinator::observeApplicationLaunches() {
    auto observer = m_backend->observeApplicationLaunches(
        [weak = weak_from_this(), &mainLoop = m_mainLoop](std::string_view applicationID, std::uint32_t processID) {
            if (applicationID.empty()) return;
            if (auto coordinator = weak.lock()) {
                coordinator->applicationLaunched(applicationID, processID);
                releaseOnMainLoop(mainLoop, std::move(coordinator));
            }
        });
    std::shared_ptr<void> previous;
    {
        const std::lock_guard lock(m_stateMutex);
        previous = std::exchange(m_state.launchObserver, std::move(observer));
    }
}

// Matching uses the same trimmed, lowercased form as the stored exclusions. Only launches of an
// excluded application count, and only while streams run and a desired state exists; each one adds
// its process to pending and resets the attempt budget.
void CaptureCoordinator::applicationLaunched(std::string_view bundleID, std::uint32_t processID) {
    const std::string normalized = CaptureFilterRules::normalizedBundleID(bundleID);
    {
        const std::lock_guard lock(m_stateMutex);
        if (m_state.streams.empty() || !m_state.desired ||
            !m_state.desired->excludedBundleIDs.contains(normalized)) {
            return;
        }
        m_state.pendingLaunches.insert(processID);
        m_state.launchAttemptsLeft = launchAttempts;
    }
    m_log->info("excluded application launched ({}): refreshing filters", bundleID);
    replayDesired();
}

// Reruns perform on the worker with whatever desired state is current when the task runs; nothing
// happens if an empty submit cleared it.
void CaptureCoordinator::replayDesired() {
    (void)m_worker->enqueue([this] {
        std::optional<Desired> desired;
        {
            const std::lock_guard lock(m_stateMutex);
            desired = m_state.desired;
        }
        if (desired) perform(*desired);
    });
}

// The delay is timed on the main loop, which is where timers live.
void CaptureCoordinator::replayLater() {
    m_mainLoop.post([weak = weak_from_this(), delay = m_launchRetryDelay, &mainLoop = m_mainLoop] {
        // Only a weak reference is held through the delay, so a coordinator destroyed meanwhile is
        // not replayed.
        mainLoop.after(delay, [weak] {
            if (const auto coordinator = weak.lock()) coordinator->replayDesired();
        });
    });
}

// Returns the entry only when it belongs to `generation`; a stale caller gets nullopt and leaves a
// newer stream alone.
std::optional<CaptureCoordinator::Entry> CaptureCoordinator::remove(const DisplayID& display,
                                                                    std::uint64_t generation) {
    const std::lock_guard lock(m_stateMutex);
    const auto found = m_state.streams.find(display);
    if (found == m_state.streams.end() || found->second.generation != generation) return std::nullopt;
    Entry entry = std::move(found->second);
    m_state.streams.erase(found);
    return entry;
}

}  // namespace zoriva
