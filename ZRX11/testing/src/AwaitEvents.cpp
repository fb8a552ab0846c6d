#include "zoriva/x11/testing/AwaitEvents.hpp"

#include <poll.h>

#include <cstdlib>

#include "zoriva/foundation/Eventually.hpp"

namespace zoriva::x11::testing {

namespace {

// Hands `event` and every one after it that has arrived to `seen`.
void handOn(xcb_connection_t* connection, xcb_generic_event_t* event,
            const std::function<void(const xcb_generic_event_t&)>& seen) {
    for (; event != nullptr; event = xcb_poll_for_event(connection)) {
        if (seen) seen(*event);
        std::free(event);
    }
}

}  // namespace

bool awaitEvents(xcb_connection_t* connection, const std::function<bool()>& done,
                 std::chrono::milliseconds patience,
                 const std::function<void(const xcb_generic_event_t&)>& seen) {
    return eventually(
        [&] {
            for (;;) {
                if (done()) return true;
                // A reply read inside `done` may have queued events that no longer wake the descriptor.
                xcb_generic_event_t* queued = xcb_poll_for_queued_event(connection);
                if (queued == nullptr) return false;
                handOn(connection, queued, seen);
            }
        },
        [&](std::chrono::milliseconds left) {
            if (xcb_connection_has_error(connection)) return false;
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&descriptor, 1, int(left.count()));
            handOn(connection, xcb_poll_for_event(connection), seen);
            return true;
        },
        patience);
}

}  // namespace zoriva::x11::testing
