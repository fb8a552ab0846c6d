// The main loop of the sink's X11 tests: X events of the sink's connection
// go through its router, and tasks run when due on the monotonic clock, so
// start times and the cover's deadlines are real ones.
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

inline double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Tasks wait in a ManualScheduler that `turn` moves up to the clock's time.
class RealTimeScheduler final : public Scheduler {
public:
    void post(Task task) override { m_tasks.post(std::move(task)); }
    TimerID after(double delay, Task task) override { return m_tasks.after(delay, std::move(task)); }
    TimerID repeat(double interval, Task task) override { return m_tasks.repeat(interval, std::move(task)); }
    void cancel(TimerID timer) override { m_tasks.cancel(timer); }
    double now() const override { return monotonicSeconds(); }
    std::unique_ptr<Watch> watch(int descriptor, std::function<bool()> drain) override {
        return m_tasks.watch(descriptor, std::move(drain));
    }
    void turn() { m_tasks.advance(monotonicSeconds() - m_tasks.now()); }
    std::size_t pendingCount() const { return m_tasks.pendingCount(); }

private:
    ManualScheduler m_tasks{monotonicSeconds()};
};

struct X11SinkLoop {
    x11::X11Connection& connection;
    x11::EventRouter& router;
    RealTimeScheduler& scheduler;

    // Turns the loop until `done` holds; false when it still does not after `patience`.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            turn();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd watched{router.fileDescriptor(), POLLIN, 0};
            poll(&watched, 1, 2);
        }
    }

    // Every request sent so far has been handled, and what it caused has run.
    void settle() {
        (void)connection.sync();
        turn();
    }

    void turn() {
        connection.flush();
        router.dispatchPending();
        scheduler.turn();
    }
};

}  // namespace zoriva::testing
