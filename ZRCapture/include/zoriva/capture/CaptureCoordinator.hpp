// Keeps the running display streams equal to the latest wishes. Each
// submission is reconciled against what runs when its turn comes, strictly in
// submission order, one at a time, on the coordinator's worker thread: stops,
// then in-place updates, then starts, sharing one session fetched when first
// needed. Every started stream takes a new generation, so frames and stop
// notices from a stream that has since been replaced change nothing.
//
// When an excluded application launches, every running stream's filter is
// rebuilt, up to three times `launchRetryDelay` apart while the application
// is not yet in the platform's content.
//
// Made with `make`: receivers and timers hold the coordinator weakly, and a
// platform thread that took hold of it leaves the last reference to the main
// loop, so it is never destroyed on a stream's thread. The destructor drops
// submissions that have not begun, waits for the running one, detaches every
// stream without waiting for it and empties the store.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

#include "zoriva/capture/AppliedCapture.hpp"
#include "zoriva/capture/CaptureBackend.hpp"
#include "zoriva/capture/CapturePlan.hpp"
#include "zoriva/capture/CaptureRequest.hpp"
#include "zoriva/capture/FrameStore.hpp"
#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

class SerialWorker;

class CaptureCoordinator : public std::enable_shared_from_this<CaptureCoordinator> {
public:
    // Completes once its submission and every one before it are carried out.
    using Task = std::shared_future<void>;
    using OnFrame = std::function<void(const DisplayID&)>;
    using OnStreamError = std::function<void(const DisplayID&, const CaptureFailure&)>;

    // Both may be called on any thread.
    struct Callbacks {
        OnFrame onFrame;              // a new frame was stored
        OnStreamError onStreamError;  // a stream failed to start or update, or ended by itself
    };

    static constexpr std::int64_t launchAttempts = 3;

    // `mainLoop` times the launch retries and must outlive the coordinator.
    static std::shared_ptr<CaptureCoordinator> make(std::shared_ptr<CaptureBackend> backend,
                                                    std::optional<std::string> ownBundleID,
                                                    double launchRetryDelay, Scheduler& mainLoop);
    ~CaptureCoordinator();
    CaptureCoordinator(const CaptureCoordinator&) = delete;
    CaptureCoordinator& operator=(const CaptureCoordinator&) = delete;

    // Queues one reconciliation and returns at once; callable from any thread.
    // An empty list stops every stream.
    Task submit(const std::vector<CaptureRequest>& requests,
                const std::vector<std::string>& excludingBundleIDs);

    // Registers with the backend for application launches, replacing an
    // earlier registration; the registration ends with the coordinator.
    void observeApplicationLaunches();
    // The platform's notice of a launched application, from any thread.
    void applicationLaunched(std::string_view bundleID, std::uint32_t processID);

    const std::shared_ptr<FrameStore>& store() const { return m_store; }
    void setOnFrame(OnFrame onFrame);
    void setOnStreamError(OnStreamError onStreamError);

private:
    struct Desired {
        std::vector<CaptureRequest> requests;     // normalized
        std::set<std::string> excludedBundleIDs;  // normalized, own identifier included
    };
    struct Entry {
        std::uint64_t generation = 0;
        AppliedCapture applied;
        std::shared_ptr<CaptureStream> stream;  // none while starting
    };
    struct State {
        std::map<DisplayID, Entry> streams;
        std::uint64_t nextGeneration = 1;
        std::optional<Desired> desired;  // the latest non-empty submission, for replays
        std::set<std::uint32_t> pendingLaunches;
        std::int64_t launchAttemptsLeft = 0;
        std::shared_ptr<void> launchObserver;
    };
    // Held by receivers, which report frames even while the coordinator goes.
    struct CallbackBox {
        std::mutex mutex;  // guards `callbacks`; never held together with the state mutex
        std::shared_ptr<const Callbacks> callbacks = std::make_shared<const Callbacks>();
        std::shared_ptr<const Callbacks> current();
    };
    using SessionResult = CaptureResult<std::shared_ptr<CaptureSession>>;
    // One reconciliation's session, fetched at most once.
    struct SessionSlot {
        std::optional<SessionResult> fetched;
    };

    CaptureCoordinator(std::shared_ptr<CaptureBackend> backend, std::optional<std::string> ownBundleID,
                       double launchRetryDelay, Scheduler& mainLoop);

    void perform(const Desired& desired);
    const SessionResult& resolve(SessionSlot& session);
    void stop(const DisplayID& display);
    void apply(const CapturePlan::Update& update, const std::set<std::string>& excluded,
               SessionSlot& session);
    void start(const CaptureRequest& request, const std::set<std::string>& excluded,
               SessionSlot& session);
    std::shared_ptr<StreamReceiver> makeReceiver(const DisplayID& display, std::uint64_t generation);
    void settle(const std::set<std::uint32_t>& pending, const SessionSlot& session);
    void streamStopped(const DisplayID& display, std::uint64_t generation, const CaptureFailure& error);
    void report(const DisplayID& display, const CaptureFailure& error);
    void replayDesired();
    void replayLater();
    // Takes the display's entry out when it still has `generation`.
    std::optional<Entry> remove(const DisplayID& display, std::uint64_t generation);

    const std::shared_ptr<CaptureBackend> m_backend;
    const std::optional<std::string> m_ownBundleID;
    const double m_launchRetryDelay;  // seconds
    Scheduler& m_mainLoop;
    const std::shared_ptr<FrameStore> m_store = std::make_shared<FrameStore>();
    std::mutex m_stateMutex;  // guards m_state; never held across a call out
    State m_state;
    const std::shared_ptr<CallbackBox> m_callbacks = std::make_shared<CallbackBox>();
    const std::shared_ptr<spdlog::logger> m_log;
    std::unique_ptr<SerialWorker> m_worker;
};

}  // namespace zoriva
