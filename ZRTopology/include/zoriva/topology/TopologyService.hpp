// Publishes the list of physical displays and re-reads it when the platform
// reports a change: a burst of notices costs one read 0.2 s after the last,
// and a wake adds a second read 2 s later for displays that come back slowly.
// A read equal to the published list is neither logged nor published.
//
// Confined to the main thread, except `reconfigurationCallback`, which only
// hops to it. Made with `make` because notices and timers hold the service
// weakly: one that arrives after `stop` or destruction does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <spdlog/logger.h>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/topology/DisplayNotifications.hpp"

namespace zoriva {

class TopologyService : public std::enable_shared_from_this<TopologyService> {
public:
    using Token = DisplayNotifications::Token;
    // Reads the displays now, flagging those in the set as virtual.
    using Reader = std::function<std::vector<DisplayDescriptor>(const std::set<std::uint32_t>&)>;
    using OnChange = std::function<void(const std::vector<DisplayDescriptor>&)>;

    static constexpr double debounce = 0.2;         // seconds from the last notice to the read
    static constexpr double wakeSettleDelay = 2.0;  // seconds from the last wake to the second read
    static constexpr std::uint32_t beginConfigurationFlag = 1;

    // Reads the displays once, none marked virtual; does not observe yet.
    // `mainLoop` and `notifications` must outlive the service.
    static std::shared_ptr<TopologyService> make(Scheduler& mainLoop,
                                                 DisplayNotifications& notifications, Reader reader);
    ~TopologyService();
    TopologyService(const TopologyService&) = delete;
    TopologyService& operator=(const TopologyService&) = delete;

    // The published list, in desk order.
    const std::vector<DisplayDescriptor>& displays() const { return m_displays; }
    // Called after `displays` changed.
    void setOnChange(OnChange onChange) { m_onChange = std::move(onChange); }

    // Begins observing and refreshes at once; does nothing when observing.
    void start();
    // Ends observing and drops scheduled reads; does nothing when not observing.
    void stop();
    bool isObserving() const { return m_reconfigurationToken.has_value(); }

    // Reads now and publishes when the list differs.
    void refresh();
    // Displays to flag as virtual; a different set refreshes at once.
    void markVirtual(std::set<std::uint32_t> ids);

    // The platform's entry points. `reconfigurationCallback` may run on any
    // thread and posts to `mainLoop`; the begin-configuration notice is
    // ignored, since the end of the change follows. The others run on the
    // main thread.
    static void reconfigurationCallback(Scheduler& mainLoop, std::uint32_t display,
                                        std::uint32_t flags, Token token);
    static void screenParametersChanged(Token token);
    static void didWake(Token token);

private:
    TopologyService(Scheduler& mainLoop, DisplayNotifications& notifications, Reader reader);

    static std::shared_ptr<TopologyService> observer(Token token);
    void scheduleRefresh();
    void systemDidWake();
    // Runs `refresh` after `delay` unless cancelled, clearing `slot` first.
    Scheduler::TimerID refreshAfter(double delay, std::optional<Scheduler::TimerID> TopologyService::*slot);
    void cancel(std::optional<Scheduler::TimerID>& timer);

    Scheduler& m_mainLoop;
    DisplayNotifications& m_notifications;
    std::vector<DisplayDescriptor> m_displays;
    OnChange m_onChange;
    Reader m_reader;
    std::set<std::uint32_t> m_virtualDisplayIDs;
    std::optional<Scheduler::TimerID> m_pendingRefresh;
    std::optional<Scheduler::TimerID> m_wakeSettle;
    std::optional<Token> m_reconfigurationToken;
    std::shared_ptr<spdlog::logger> m_log;
};

}  // namespace zoriva
