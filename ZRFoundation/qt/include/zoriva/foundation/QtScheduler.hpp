// The production Scheduler: tasks run on the thread of the Qt event loop
// that owns this object (the main thread), timers are precise QTimers, and
// `now` reads CLOCK_MONOTONIC in seconds. Delays round up to whole
// milliseconds, so a task never runs early; delays beyond about 24 days are
// capped. `post` may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <QObject>
#include <QTimer>

#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    void post(Task task) override;
    TimerID after(double delay, Task task) override;
    TimerID repeat(double interval, Task task) override;
    void cancel(TimerID timer) override;
    double now() const override;
    std::unique_ptr<Watch> watch(int descriptor, std::function<bool()> drain) override;

    // Seconds on CLOCK_MONOTONIC, the host clock of capture and the media clock.
    static double monotonicNow();

private:
    TimerID start(double seconds, bool repeating, Task task);

    std::unique_ptr<QObject> m_context;  // posted tasks run as its queued calls
    std::unordered_map<std::uint64_t, QTimer*> m_timers;  // owned by m_context
    std::uint64_t m_nextTimer = 1;
};

}  // namespace zoriva
