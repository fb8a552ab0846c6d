// The main loop as the engine and the services see it. Production runs it on
// the Qt event loop; tests use ManualScheduler, whose time moves only when the
// test moves it. Every task runs on the main thread; `post` may be called from
// any thread, the other members from the main thread only.
//
// Times are seconds on the monotonic media clock. A delay or interval that is
// negative or NaN is taken as 0; a repeat interval is at least `minimumInterval`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

namespace zoriva {

class Scheduler {
public:
    using Task = std::function<void()>;

    // Names a delayed or repeating task for `cancel`.
    struct TimerID {
        std::uint64_t value = 0;
        bool operator==(const TimerID&) const = default;
    };

    // Watches a descriptor until it is dropped; drop it before the scheduler.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    static constexpr double minimumInterval = 0.001;

    virtual ~Scheduler() = default;

    // Runs `task` on a later turn of the main loop, after the tasks posted before it.
    virtual void post(Task task) = 0;
    // Runs `task` once, `delay` seconds from now.
    virtual TimerID after(double delay, Task task) = 0;
    // Runs `task` every `interval` seconds, the first time one interval from now.
    virtual TimerID repeat(double interval, Task task) = 0;
    // Drops a task that has not run yet, or stops a repeating one; an unknown
    // or finished timer is ignored. Safe to call from inside the task itself.
    virtual void cancel(TimerID timer) = 0;
    // Seconds on the monotonic media clock.
    virtual double now() const = 0;
    // Runs `drain` on the main loop whenever `descriptor` is readable, until
    // the watch is dropped or `drain` returns false (the descriptor is done
    // with, so it is not polled again). `drain` must not block: it may also
    // run when nothing is left to read.
    [[nodiscard]] virtual std::unique_ptr<Watch> watch(int descriptor, std::function<bool()> drain) = 0;
};

std::ostream& operator<<(std::ostream& out, Scheduler::TimerID timer);

}  // namespace zoriva
