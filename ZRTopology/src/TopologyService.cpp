/*
 * Keeps the current display list, read through a reader function, and calls the onChange handler
 * only when a fresh reading differs from it. While observing, the service is known by a token in a
 * process-wide registry that holds it weakly. The platform's static callbacks go from the token
 * back to the live service. Notices are debounced with main-loop timers, so a burst of changes
 * causes one re-read. A wake schedules a second, later re-read.
 */
#include "zoriva/topology/TopologyService.hpp"

#include <unordered_map>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/topology/TopologyChange.hpp"

namespace zoriva {

namespace {

struct WeakService {
    std::weak_ptr<TopologyService> service;
};

// Services that observe, by token. Touched on the main thread only.
struct Registry {
    TopologyService::Token nextToken = 1;
    std::unordered_map<TopologyService::Token, WeakService> observing;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

}  // namespace

// start and the timers use weak_from_this, so the service must be owned by a shared_ptr, as here.
std::shared_ptr<TopologyService> TopologyService::make(Scheduler& mainLoop,
                                                       DisplayNotifications& notifications,
                                                       Reader reader) {
    return std::shared_ptr<TopologyService>(
        new TopologyService(mainLoop, notifications, std::move(reader)));
}

TopologyService::TopologyService(Scheduler& mainLoop, DisplayNotifications& notifications,
                                 Reader reader)
    : m_mainLoop(mainLoop),
      m_notifications(notifications),
      m_displays(reader({})),
      m_reader(std::move(reader)),
      m_log(ZRLog::logger("topology")) {}

// Removes the token and cancels pending timers, so no callback reaches a destroyed service.
TopologyService::~TopologyService() { stop(); }

void TopologyService::start() {
    // Calling start again while observing does nothing.
    if (isObserving()) return;
    Registry& shared = registry();
    // Tokens start at 1 and only increase, so a stale token never names a newer service.
    const Token token = shared.nextToken++;
    shared.observing[token] = WeakService{weak_from_this()};
    m_reconfigurationToken = token;

    // A nonzero result is an error. It is logged, and start still adds observers and reads.
    if (const std::int32_t error = m_notifications.registerReconfigurationCallback(token)) {
        m_log->error("XRRSelectInput failed: {}", error);
    }
    m_notifications.addObservers(token);
    // Catches any change made between construction and observing.
    refresh();
}

void TopologyService::stop() {
    if (!isObserving()) return;
    const Token token = *m_reconfigurationToken;
    m_notifications.unregisterReconfigurationCallback(token);
    // After this erase, tasks that were already posted find no service for the token and do
    // nothing.
    registry().observing.erase(token);
    m_reconfigurationToken.reset();
    m_notifications.removeObservers(token);
    cancel(m_pendingRefresh);
    cancel(m_wakeSettle);
}

void TopologyService::refresh() {
    std::vector<DisplayDescriptor> updated = m_reader(m_virtualDisplayIDs);
    // An equal reading is not published, which also keeps repeated notices from re-publishing.
    if (updated == m_displays) return;
    // The change is built only for the counts in the log line.
    const TopologyChange change(m_displays, updated);
    m_log->info("displays changed: {} online, +{} -{} ~{}", updated.size(), change.added.size(),
                change.removed.size(), change.changed.size());
    m_displays = std::move(updated);
    if (m_onChange) m_onChange(m_displays);
}

void TopologyService::markVirtual(std::set<std::uint32_t> ids) {
    // An unchanged set neither re-reads nor publishes.
    if (ids == m_virtualDisplayIDs) return;
    m_virtualDisplayIDs = std::move(ids);
    refresh();
}

void TopologyService::reconfigurationCallback(Scheduler& mainLoop, std::uint32_t /*display*/,
                                              std::uint32_t flags, Token token) {
    // Only the end of a reconfiguration triggers a refresh.
    if (flags & beginConfigurationFlag) return;
    mainLoop.post([token] {
        if (const auto service = observer(token)) service->scheduleRefresh();
    });
}

void TopologyService::screenParametersChanged(Token token) {
    if (const auto service = observer(token)) service->scheduleRefresh();
}

void TopologyService::didWake(Token token) {
    if (const auto service = observer(token)) service->systemDidWake();
}

// Returns null for an unknown token or a service already destroyed.
std::shared_ptr<TopologyService> TopologyService::observer(Token token) {
    const auto& observing = registry().observing;
    const auto found = observing.find(token);
    return found == observing.end() ? nullptr : found->second.service.lock();
}

void TopologyService::scheduleRefresh() {
    // Each notice restarts the timer, so a burst refreshes once, debounce seconds after its last
    // notice.
    cancel(m_pendingRefresh);
    m_pendingRefresh = refreshAfter(debounce, &TopologyService::m_pendingRefresh);
}

void TopologyService::systemDidWake() {
    scheduleRefresh();
    cancel(m_wakeSettle);
    // The settle timer has its own slot, so later notices do not cancel it.
    m_wakeSettle = refreshAfter(wakeSettleDelay, &TopologyService::m_wakeSettle);
}

// slot names the member that holds this timer's id. It is cleared before refreshing, so a later
// cancel does not target a timer that has already fired.
Scheduler::TimerID TopologyService::refreshAfter(
    double delay, std::optional<Scheduler::TimerID> TopologyService::*slot) {
    return m_mainLoop.after(delay, [weak = weak_from_this(), slot] {
        const auto service = weak.lock();
        if (!service) return;
        ((*service).*slot).reset();
        service->refresh();
    });
}

void TopologyService::cancel(std::optional<Scheduler::TimerID>& timer) {
    if (timer) m_mainLoop.cancel(*timer);
    timer.reset();
}

}  // namespace zoriva
