// The main loop of a platform test: X events from the test's connection go
// through its router, and tasks posted to the ManualScheduler (from the main
// thread or from reader threads) run, without moving virtual time. `until`
// waits on the connection's descriptor, never longer than the deadline.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva::testing {

inline std::unique_ptr<x11::X11Connection> connect(const std::string& display) {
    auto opened = x11::X11Connection::open(display);
    if (!opened.connection)
        throw std::runtime_error(opened.error);
    return std::move(opened.connection);
}

struct X11TestLoop {
    x11::X11Connection& connection;
    x11::EventRouter& router;
    ManualScheduler& scheduler;

    // Turns the loop until `done` holds; false when it still does not after five seconds.
    bool until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            turn();
            if (done())
                return true;
            pollfd watched{router.fileDescriptor(), POLLIN, 0};
            poll(&watched, 1, 2);
        }
        return false;
    }

    // Every request sent so far has been handled, and what it caused has run.
    void settle() {
        (void)connection.sync();
        turn();
    }

    void turn() {
        connection.flush();
        router.dispatchPending();
        scheduler.runPending();
    }
};

}  // namespace zoriva::testing
