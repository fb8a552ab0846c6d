// Counts what is drawn into one window, on a connection of its own: each
// drawing request that reaches the window (a frame an application presents,
// an exposure it repaints) counts once, whatever its size. A test waits on
// these instead of on a clock.
//
//   DrawingWatch watch(desk.display(), coverWindow);
//   zoriva.command({"--intent", "panic"});
//   while (watch.awaitNext(5s)) { ... read the picture, check it ... }
//
// Throws std::runtime_error when the server lacks DAMAGE or refuses the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace zoriva::x11::testing {

class DrawingWatch {
public:
    DrawingWatch(const std::string& display, xcb_window_t window);
    ~DrawingWatch();
    DrawingWatch(const DrawingWatch&) = delete;
    DrawingWatch& operator=(const DrawingWatch&) = delete;

    // Waits until one more drawing than already counted has reached the
    // window; false when `patience` ran out first. Drawings that arrived
    // meanwhile are all counted.
    bool awaitNext(std::chrono::milliseconds patience);
    // Counts the drawings that have arrived so far without waiting.
    void drain();
    // Counts the drawings already read off the connection or waiting on it,
    // without asking the server (which may be held by another client).
    void collect();
    // Drawings counted since the watch began.
    std::int64_t count() const { return m_count; }

private:
    void take(const xcb_generic_event_t& event);

    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };

    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_damage_damage_t m_damage = XCB_NONE;
    std::uint8_t m_firstEvent = 0;
    std::int64_t m_count = 0;
};

}  // namespace zoriva::x11::testing
