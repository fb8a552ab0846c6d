#include "zoriva/x11/testing/AwaitEvents.hpp"

#include <poll.h>

#include <cstdlib>

namespace zoriva::x11::testing {

bool awaitEvents(xcb_connection_t* connection, const std::function<bool()>& done,
                 std::chrono::milliseconds patience,
                 const std::function<void(const xcb_generic_event_t&)>& seen) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (done()) return true;
        // A reply read inside `done` may have queued events that no longer wake the descriptor.
        xcb_generic_event_t* event = xcb_poll_for_queued_event(connection);
        if (event == nullptr) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection)) return false;
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&descriptor, 1, int(left.count()));
            event = xcb_poll_for_event(connection);
        }
        for (; event != nullptr; event = xcb_poll_for_event(connection)) {
            if (seen) seen(*event);
            std::free(event);
        }
    }
}

}  // namespace zoriva::x11::testing
