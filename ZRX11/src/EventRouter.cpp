/*
 * Routes X events read off the connection to handlers registered under a key: a response type for
 * core and extension events, or an opcode and event type for XGE events. Entries are shared
 * between the router's table and dispatch copies, while a Subscription holds only a weak pointer
 * to its entry and the entry only a weak pointer to the table. This lets either side be destroyed
 * first: resetting a Subscription after the table is gone only marks its entry inactive.
 * dispatchPending drains every queued event and then reports a broken connection once.
 */
#include "zoriva/x11/EventRouter.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva::x11 {

namespace {

// The high bit of response_type marks an event delivered through SendEvent; it is masked off so
// sent and genuine events reach the same handlers.
constexpr std::uint8_t sentEventBit = 0x80;

// Core and extension events by response type; XGE events by opcode and type
// above the 8-bit range.
std::uint32_t plainKey(std::uint8_t responseType) { return responseType; }
std::uint32_t genericKey(std::uint8_t majorOpcode, std::uint16_t eventType) {
    // The 0x1000000 bit keeps every XGE key above every plain key, which is at most 0x7f after
    // masking; opcode 131 with event type 3 gives 0x1830003.
    return 0x1000000u | (std::uint32_t{majorOpcode} << 16) | eventType;
}

}  // namespace

struct EventRouter::Subscription::Entry {
    Handler handler;
    bool active = true;
    // Weak, so an entry still held by a dispatch copy does not keep the router's table alive.
    std::weak_ptr<Table> table;
    std::uint32_t key = 0;
};

struct EventRouter::Table {
    std::unordered_map<std::uint32_t, std::vector<std::shared_ptr<Subscription::Entry>>> byKey;

    // Erases by pointer identity; a key left with no entries is dropped, so dispatch finds nothing
    // for that type with one lookup.
    void remove(const Subscription::Entry* entry) {
        const auto found = byKey.find(entry->key);
        if (found == byKey.end()) return;
        std::erase_if(found->second, [entry](const auto& held) { return held.get() == entry; });
        if (found->second.empty()) byKey.erase(found);
    }
};

EventRouter::Subscription::Subscription(Subscription&& other) noexcept
    : m_entry(std::exchange(other.m_entry, {})) {}

EventRouter::Subscription& EventRouter::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        m_entry = std::exchange(other.m_entry, {});
    }
    return *this;
}

void EventRouter::Subscription::reset() {
    // Locked before m_entry is cleared; a moved-from or already reset Subscription holds an
    // expired pointer and returns without effect.
    const auto entry = m_entry.lock();
    m_entry.reset();
    if (!entry) return;
    // Cleared before removal, so a dispatch already iterating its own copy skips this handler.
    entry->active = false;
    if (const auto table = entry->table.lock()) table->remove(entry.get());
}

bool EventRouter::Subscription::isActive() const {
    const auto entry = m_entry.lock();
    return entry && entry->active;
}

EventRouter::EventRouter(X11Connection& connection)
    : m_connection(connection), m_table(std::make_shared<Table>()) {}

EventRouter::Subscription EventRouter::subscribe(std::uint8_t responseType, Handler handler) {
    // The same mask as in dispatch, so subscribing with a sent-event type still matches.
    return add(plainKey(responseType & ~sentEventBit), std::move(handler));
}

EventRouter::Subscription EventRouter::subscribeGeneric(std::uint8_t majorOpcode,
                                                        std::uint16_t eventType, Handler handler) {
    return add(genericKey(majorOpcode, eventType), std::move(handler));
}

EventRouter::Subscription EventRouter::add(std::uint32_t key, Handler handler) {
    auto entry = std::make_shared<Subscription::Entry>(
        Subscription::Entry{.handler = std::move(handler), .table = m_table, .key = key});
    m_table->byKey[key].push_back(entry);
    return Subscription(entry);
}

bool EventRouter::dispatchPending() {
    // Polling never blocks; each event is freed once its handlers have returned.
    while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.xcb())}) {
        dispatch(*event);
    }
    if (!m_connection.isBroken()) return true;
    // The flag makes the log line and m_onBroken fire once, however often this is called after the
    // break.
    if (!m_reportedBroken) {
        m_reportedBroken = true;
        ZRLog::logger("x11")->error("The X connection to {} broke", m_connection.displayName());
        if (m_onBroken) m_onBroken();
    }
    return false;
}

void EventRouter::dispatch(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & ~sentEventBit;
    const std::uint32_t key =
        type == XCB_GE_GENERIC
            ? genericKey(reinterpret_cast<const xcb_ge_generic_event_t&>(event).extension,
                         reinterpret_cast<const xcb_ge_generic_event_t&>(event).event_type)
            : plainKey(type);
    const auto found = m_table->byKey.find(key);
    if (found == m_table->byKey.end()) return;
    // A copy, since handlers may subscribe and unsubscribe while it runs.
    const std::vector<std::shared_ptr<Subscription::Entry>> entries = found->second;
    for (const auto& entry : entries) {
        // The active check skips handlers that an earlier handler in this same dispatch has reset.
        if (entry->active) entry->handler(event);
    }
}

}  // namespace zoriva::x11
