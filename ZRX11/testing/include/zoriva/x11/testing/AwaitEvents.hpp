// Waits for a condition that only an X event can make true: checks it, then
// sleeps on the connection until events arrive, drains them (handing each to
// `seen`), and checks again, until a deadline. The caller selects the events.
#pragma once

#include <chrono>
#include <functional>

#include <xcb/xcb.h>

namespace zoriva::x11::testing {

// True once `done` holds; false when `patience` ran out first.
bool awaitEvents(xcb_connection_t* connection, const std::function<bool()>& done,
                 std::chrono::milliseconds patience,
                 const std::function<void(const xcb_generic_event_t&)>& seen = {});

}  // namespace zoriva::x11::testing
