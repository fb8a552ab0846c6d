// The main loop of a platform test: X events of the test's connection go
// through its router, and the scheduler's tasks run, from the main thread or
// posted by reader threads. `until` sleeps on the connection's descriptor,
// waking at least every 2 ms for tasks that threads posted, until the
// condition holds or the deadline passes.
//
//   auto connection = x11::testing::connect(desk.display());
//   x11::EventRouter router(*connection);
//   ManualScheduler scheduler;
//   x11::testing::X11TestLoop loop{*connection, router, scheduler};
//   ASSERT_TRUE(loop.until([&] { return seen; }));
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva::x11::testing {

// A connection to `display`; throws std::runtime_error saying why when there is none.
std::unique_ptr<X11Connection> connect(const std::string& display);

// Tasks wait in a ManualScheduler that `turn` moves up to the monotonic
// clock, so deadlines are real ones.
class RealTimeScheduler final : public Scheduler {
public:
    RealTimeScheduler();

    void post(Task task) override { m_tasks.post(std::move(task)); }
    TimerID after(double delay, Task task) override { return m_tasks.after(delay, std::move(task)); }
    TimerID repeat(double interval, Task task) override { return m_tasks.repeat(interval, std::move(task)); }
    void cancel(TimerID timer) override { m_tasks.cancel(timer); }
    double now() const override;
    std::unique_ptr<Watch> watch(int descriptor, std::function<bool()> drain) override {
        return m_tasks.watch(descriptor, std::move(drain));
    }
    // Runs everything due by now.
    void turn();
    std::size_t pendingCount() const { return m_tasks.pendingCount(); }

private:
    ManualScheduler m_tasks;
};

class X11TestLoop {
public:
    // Tasks run without moving the scheduler's virtual time.
    X11TestLoop(X11Connection& connection, EventRouter& router, ManualScheduler& scheduler);
    // Tasks run when due on the monotonic clock.
    X11TestLoop(X11Connection& connection, EventRouter& router, RealTimeScheduler& scheduler);

    // Turns the loop until `done` holds; false when it still does not after `patience`.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(5));
    // Every request sent so far has been handled, and what it caused has run.
    void settle();
    void turn();

private:
    X11Connection& m_connection;
    EventRouter& m_router;
    std::function<void()> m_runTasks;
};

}  // namespace zoriva::x11::testing
