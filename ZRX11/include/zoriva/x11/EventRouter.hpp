// Hands the events of one connection to the subscribers of their type. The
// main loop watches `fileDescriptor()` and calls `dispatchPending()` when it
// is readable and before it sleeps (a reply wait may have queued events
// without the descriptor turning readable again).
//
// A subscription ends when its `Subscription` is destroyed or reset; from then
// on its handler is never called, even when that happens inside a dispatch.
// Handlers may subscribe and unsubscribe freely but must not destroy the
// router. Confined to one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

#include "zoriva/x11/X11Connection.hpp"

namespace zoriva::x11 {

class EventRouter {
public:
    using Handler = std::function<void(const xcb_generic_event_t& event)>;

    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { reset(); }
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void reset();
        bool isActive() const;

    private:
        friend class EventRouter;
        struct Entry;
        explicit Subscription(std::weak_ptr<Entry> entry) : m_entry(std::move(entry)) {}
        std::weak_ptr<Entry> m_entry;
    };

    // The connection must outlive the router.
    explicit EventRouter(X11Connection& connection);
    EventRouter(const EventRouter&) = delete;
    EventRouter& operator=(const EventRouter&) = delete;

    // Events whose response type (sent-event bit cleared) is `responseType`:
    // a core event number, or an extension's first event plus its number.
    // Type 0 receives the X errors of requests nobody checked.
    [[nodiscard]] Subscription subscribe(std::uint8_t responseType, Handler handler);
    // XGE events (XInput 2) of the extension with `majorOpcode`, by event type.
    [[nodiscard]] Subscription subscribeGeneric(std::uint8_t majorOpcode, std::uint16_t eventType,
                                                Handler handler);
    // Called once, from `dispatchPending`, when the connection breaks.
    void setOnBroken(std::function<void()> onBroken) { m_onBroken = std::move(onBroken); }

    int fileDescriptor() const { return m_connection.fileDescriptor(); }
    // Dispatches every queued event. Returns false once the connection is
    // broken, so the caller stops watching instead of spinning on a dead socket.
    bool dispatchPending();

private:
    struct Table;

    Subscription add(std::uint32_t key, Handler handler);
    void dispatch(const xcb_generic_event_t& event);

    X11Connection& m_connection;
    std::shared_ptr<Table> m_table;
    std::function<void()> m_onBroken;
    bool m_reportedBroken = false;
};

}  // namespace zoriva::x11
