/*
 * Implements the Scheduler on Qt: posted tasks become queued calls on a private context object,
 * and each timer is a QTimer parented to that object and tracked by id in m_timers until it fires
 * once or is cancelled. Destroying the scheduler destroys the context and with it every QTimer
 * still parented to it.
 */
#include "zoriva/foundation/QtScheduler.hpp"

#include <time.h>

#include <chrono>
#include <cmath>
#include <limits>

#include <QMetaObject>

#include "zoriva/foundation/QtDescriptorWatch.hpp"

namespace zoriva {

namespace {

std::chrono::milliseconds wholeMilliseconds(double seconds, double minimum) {
    if (!(seconds >= minimum)) seconds = minimum;  // also catches NaN
    const double milliseconds = std::ceil(seconds * 1000);
    const double cap = std::numeric_limits<int>::max();
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(milliseconds, cap)));
}

}  // namespace

QtScheduler::QtScheduler() : m_context(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

void QtScheduler::post(Task task) {
    // Queued, so the task runs on m_context's thread only once control returns to its event loop,
    // even when post is called from that same thread.
    QMetaObject::invokeMethod(m_context.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

Scheduler::TimerID QtScheduler::after(double delay, Task task) { return start(delay, false, std::move(task)); }

Scheduler::TimerID QtScheduler::repeat(double interval, Task task) {
    // Repeat intervals are raised to minimumInterval before rounding; one-shot delays are only
    // rounded, so negative ones fire after 0 ms.
    return start(std::max(interval, minimumInterval), true, std::move(task));
}

Scheduler::TimerID QtScheduler::start(double seconds, bool repeating, Task task) {
    const std::uint64_t id = m_nextTimer++;
    auto* timer = new QTimer(m_context.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(wholeMilliseconds(seconds, 0));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, task = std::move(task)] {
        // A one-shot timer leaves m_timers before its task runs, so cancelling its id from inside
        // the task finds nothing and does nothing.
        if (!repeating) cancel(TimerID{id});
        task();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return TimerID{id};
}

// The timer may be the one whose task is running: it is stopped now and
// deleted once control is back in the event loop, so the task runs to its end.
void QtScheduler::cancel(TimerID timer) {
    const auto found = m_timers.find(timer.value);
    if (found == m_timers.end()) return;
    found->second->stop();
    found->second->deleteLater();
    m_timers.erase(found);
}

std::unique_ptr<Scheduler::Watch> QtScheduler::watch(int descriptor, std::function<bool()> drain) {
    return std::make_unique<QtDescriptorWatch>(descriptor, std::move(drain));
}

double QtScheduler::now() const { return monotonicNow(); }

double QtScheduler::monotonicNow() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    // Whole seconds plus nanoseconds scaled by 1e-9; for example {12, 500000000} gives 12.5.
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

}  // namespace zoriva
