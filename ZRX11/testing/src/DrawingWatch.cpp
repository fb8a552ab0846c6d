#include "zoriva/x11/testing/DrawingWatch.hpp"

#include <cstdlib>
#include <stdexcept>

#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/AwaitEvents.hpp"

namespace zoriva::x11::testing {

namespace {

// Set in a raw-rectangles notification's level when more rectangles of the same drawing follow.
constexpr std::uint8_t moreRectanglesFollow = 0x80;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("Drawing watch: " + what); }

}  // namespace

DrawingWatch::DrawingWatch(const std::string& display, xcb_window_t window) {
    m_connection.reset(xcb_connect(display.c_str(), nullptr));
    xcb_connection_t* c = m_connection.get();
    if (xcb_connection_has_error(c)) fail("cannot connect to " + display);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage == nullptr || !damage->present) fail("the server has no DAMAGE");
    m_firstEvent = damage->first_event;
    const auto version = reply(c, "DamageQueryVersion", xcb_damage_query_version(c, 1, 1), xcb_damage_query_version_reply);
    if (!version) fail(version.error().describe());
    // Raw rectangles need no acknowledgement, so no drawing is merged into an earlier one.
    m_damage = xcb_generate_id(c);
    if (const auto refused = check(c, "DamageCreate",
                                   xcb_damage_create_checked(c, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES))) {
        fail(refused->describe());
    }
}

DrawingWatch::~DrawingWatch() {
    // The window may be gone, and its damage object with it.
    xcb_damage_destroy(m_connection.get(), m_damage);
    xcb_flush(m_connection.get());
}

void DrawingWatch::take(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != m_firstEvent + XCB_DAMAGE_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    if (notify.damage == m_damage && (notify.level & moreRectanglesFollow) == 0) ++m_count;
}

bool DrawingWatch::awaitNext(std::chrono::milliseconds patience) {
    const std::int64_t wanted = m_count + 1;
    return awaitEvents(m_connection.get(), [&] { return m_count >= wanted; }, patience,
                       [this](const xcb_generic_event_t& event) { take(event); });
}

void DrawingWatch::drain() {
    xcb_connection_t* c = m_connection.get();
    // A round trip first, so every drawing the server has seen is on its way here.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    collect();
}

void DrawingWatch::collect() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.get())) {
        take(*event);
        std::free(event);
    }
}

}  // namespace zoriva::x11::testing
