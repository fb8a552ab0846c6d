/*
 * Drives a connection, its event router and a scheduler by hand for tests. Each turn flushes
 * queued requests, dispatches pending events and then runs tasks, either from a manual scheduler
 * or from one that follows the monotonic clock. until repeats turns until a condition holds or the
 * patience runs out, and settle makes a server round trip before its turn.
 */
#include "zoriva/x11/testing/X11TestLoop.hpp"

#include <poll.h>

#include <algorithm>
#include <stdexcept>

#include "zoriva/foundation/Eventually.hpp"

namespace zoriva::x11::testing {

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Throws the open error's text, so a test that cannot reach the display stops with the reason.
std::unique_ptr<X11Connection> connect(const std::string& display) {
    auto opened = X11Connection::open(display);
    if (!opened.connection) throw std::runtime_error(opened.error);
    return std::move(opened.connection);
}

// The task clock starts at the current monotonic time, so each turn advances it by exactly the
// seconds that have passed.
RealTimeScheduler::RealTimeScheduler() : m_tasks(monotonicSeconds()) {}

double RealTimeScheduler::now() const { return monotonicSeconds(); }

// Advances by the gap between the monotonic clock and the task clock, so the task clock is level
// with real time after every turn.
void RealTimeScheduler::turn() { m_tasks.advance(monotonicSeconds() - m_tasks.now()); }

// Each constructor fixes which call a turn makes for the scheduler given; the scheduler must
// outlive the loop, as only a reference is kept.
X11TestLoop::X11TestLoop(X11Connection& connection, EventRouter& router, ManualScheduler& scheduler)
    : m_connection(connection), m_router(router), m_runTasks([&scheduler] { scheduler.runPending(); }) {}

X11TestLoop::X11TestLoop(X11Connection& connection, EventRouter& router, RealTimeScheduler& scheduler)
    : m_connection(connection), m_router(router), m_runTasks([&scheduler] { scheduler.turn(); }) {}

bool X11TestLoop::until(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    return eventually(
        [&] {
            // The loop is turned before every check, so the condition sees the events and tasks
            // handled so far.
            turn();
            return done();
        },
        [&](std::chrono::milliseconds left) {
            pollfd watched{m_router.fileDescriptor(), POLLIN, 0};
            // Between checks, the loop waits for input on the router's descriptor for at most 2
            // ms, or the time left if that is shorter. This wait always answers true.
            poll(&watched, 1, int(std::min(left, std::chrono::milliseconds(2)).count()));
            return true;
        },
        patience);
}

void X11TestLoop::settle() {
    (void)m_connection.sync();
    turn();
}

void X11TestLoop::turn() {
    // Flushing first puts queued requests on the wire before events are dispatched and tasks run.
    m_connection.flush();
    m_router.dispatchPending();
    m_runTasks();
}

}  // namespace zoriva::x11::testing
