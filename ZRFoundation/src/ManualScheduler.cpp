/*
 * A Scheduler for tests whose clock moves only when advance is called. Entries sit unsorted in
 * m_entries under m_mutex; advance first drains readable watched descriptors, then repeatedly pops
 * the earliest due entry, sets the clock to its due time and runs its task outside the lock, and
 * finally sets the clock to the target. Time is kept in integer nanoseconds, so repeated advances
 * add up without floating-point drift. Posts, timers and watches draw ids from one sequence
 * counter, which also orders entries due at the same instant.
 */
#include "zoriva/foundation/ManualScheduler.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace zoriva {

namespace {

constexpr double nanosecondsPerSecond = 1e9;
// Delays are capped at 1e9 s so that 1e9 × 1e9 ns, 1e18, still fits in int64.
constexpr double longestDelay = 1e9;  // seconds
// 1e6 s is 1e9 ms, which fits in poll's int timeout.
constexpr double longestWait = 1e6;   // seconds of real time; fits poll's milliseconds

// Negative and NaN durations count as 0.
std::int64_t nanoseconds(double seconds) {
    // For example 0.0015 s rounds to 1500000 ns, and 2e9 s is capped to 1e9 s first.
    if (!(seconds > 0)) return 0;
    return std::llround(std::min(seconds, longestDelay) * nanosecondsPerSecond);
}

}  // namespace

// Holds no descriptor itself; destroying it removes the watched entry, so its drain is no longer
// called.
class ManualScheduler::ManualWatch final : public Scheduler::Watch {
public:
    ManualWatch(ManualScheduler& scheduler, std::uint64_t id) : m_scheduler(scheduler), m_id(id) {}
    // The scheduler must outlive the watch, since this destructor calls back into it.
    ~ManualWatch() override { m_scheduler.unwatch(m_id); }
    ManualWatch(const ManualWatch&) = delete;
    ManualWatch& operator=(const ManualWatch&) = delete;

private:
    ManualScheduler& m_scheduler;
    std::uint64_t m_id;
};

ManualScheduler::ManualScheduler(double start) : m_now(nanoseconds(start)) {}

// A task may own what holds a watch of this scheduler, so tasks go while
// every member is still there, and outside the lock.
ManualScheduler::~ManualScheduler() {
    // Destroying a batch of tasks may post or cancel, which locks again, so the loop repeats until
    // a swap finds nothing and entries added while the last batch died go too.
    for (;;) {
        std::vector<Entry> entries;
        {
            const std::lock_guard lock(m_mutex);
            entries.swap(m_entries);
        }
        if (entries.empty()) return;
    }
}

void ManualScheduler::post(Task task) {
    const std::lock_guard lock(m_mutex);
    // Posted tasks are due now and run at the next advance, even advance(0).
    schedule(m_now, 0, std::move(task));
}

Scheduler::TimerID ManualScheduler::after(double delay, Task task) {
    const std::lock_guard lock(m_mutex);
    // after(0.5) at 2 s is due at 2.5 s; a negative or NaN delay is due now.
    return {schedule(m_now + nanoseconds(delay), 0, std::move(task))};
}

Scheduler::TimerID ManualScheduler::repeat(double interval, Task task) {
    const std::lock_guard lock(m_mutex);
    // Intervals below minimumInterval are raised to it, so even an interval of 0 moves the next
    // due time forward by minimumInterval's nanoseconds.
    const Nanoseconds period = std::max(nanoseconds(interval), nanoseconds(minimumInterval));
    return {schedule(m_now + period, period, std::move(task))};
}

void ManualScheduler::cancel(TimerID timer) {
    // Declared before the lock, so the cancelled task is destroyed after the lock is released,
    // when its destructor may call back into this scheduler.
    std::vector<Entry> cancelled;
    const std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& entry) { return entry.sequence == timer.value; });
    // Unknown, spent or already cancelled ids are ignored.
    if (found == m_entries.end()) return;
    cancelled.push_back(std::move(*found));
    m_entries.erase(found);
}

double ManualScheduler::now() const {
    const std::lock_guard lock(m_mutex);
    return double(m_now) / nanosecondsPerSecond;
}

std::unique_ptr<Scheduler::Watch> ManualScheduler::watch(int descriptor, std::function<bool()> drain) {
    const std::lock_guard lock(m_mutex);
    // Watch ids come from the same counter as timer ids, so the two never clash.
    const std::uint64_t id = m_nextSequence++;
    // The drain is shared so drainReadable's copy stays callable even if the watch entry goes
    // meanwhile.
    m_watched.push_back({id, descriptor, std::make_shared<std::function<bool()>>(std::move(drain))});
    return std::make_unique<ManualWatch>(*this, id);
}

void ManualScheduler::advance(double seconds) {
    // Descriptors are drained once, before any timer in this advance runs.
    drainReadable();
    Nanoseconds until = 0;
    {
        const std::lock_guard lock(m_mutex);
        // At 1 s, advance(0.25) sets the target to 1.25 s.
        until = m_now + nanoseconds(seconds);
    }
    Entry entry;
    while (popDue(until, entry)) {
        (*entry.task)();
        entry = {};  // the task goes here, not under the lock in `popDue`
    }
    const std::lock_guard lock(m_mutex);
    // The clock ends at the target even when nothing was due; tasks posted during the run wait for
    // the next advance.
    m_now = until;
}

std::size_t ManualScheduler::pendingCount() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

// Waits up to `seconds` of real time for any watched descriptor to turn readable, without draining
// it.
bool ManualScheduler::awaitReadable(double seconds) const {
    std::vector<pollfd> descriptors;
    {
        const std::lock_guard lock(m_mutex);
        for (const Watched& each : m_watched) descriptors.push_back({each.descriptor, POLLIN, 0});
    }
    // Rounds up, so 0.0001 s waits 1 ms.
    const auto milliseconds = int(std::ceil(std::clamp(seconds, 0.0, longestWait) * 1000));
    // With no watches there is nothing to wait for, so it returns false at once.
    if (descriptors.empty()) return false;
    return poll(descriptors.data(), descriptors.size(), milliseconds) > 0;
}

bool ManualScheduler::awaitPending(double seconds) const {
    // Wakes on schedule's notify_all or at the timeout; true when any entry exists, due or not.
    std::unique_lock lock(m_mutex);
    return m_scheduled.wait_for(lock, std::chrono::duration<double>(std::clamp(seconds, 0.0, longestWait)),
                                [&] { return !m_entries.empty(); });
}

// Drains run outside the lock, and only while still watched: one drain may
// drop another's watch.
void ManualScheduler::drainReadable() {
    std::vector<Watched> watched;
    {
        const std::lock_guard lock(m_mutex);
        watched = m_watched;
    }
    std::vector<pollfd> descriptors;
    for (const Watched& each : watched) descriptors.push_back({each.descriptor, POLLIN, 0});
    // A zero timeout polls without blocking; a poll error counts as nothing readable.
    if (descriptors.empty() || poll(descriptors.data(), descriptors.size(), 0) <= 0) return;
    for (std::size_t at = 0; at < watched.size(); ++at) {
        // descriptors and watched share indices, since descriptors was built from watched in
        // order.
        if (descriptors[at].revents == 0) continue;
        {
            const std::lock_guard lock(m_mutex);
            const bool stillWatched = std::any_of(m_watched.begin(), m_watched.end(),
                                                  [&](const Watched& w) { return w.id == watched[at].id; });
            if (!stillWatched) continue;
        }
        // A drain returning false removes its watch.
        if (!(*watched[at].drain)()) unwatch(watched[at].id);
    }
}

void ManualScheduler::unwatch(std::uint64_t id) {
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_watched, [&](const Watched& each) { return each.id == id; });
}

std::uint64_t ManualScheduler::schedule(Nanoseconds due, Nanoseconds interval, Task task) {
    const std::uint64_t sequence = m_nextSequence++;
    m_entries.push_back({due, sequence, interval, std::make_shared<Task>(std::move(task))});
    // Wakes any awaitPending caller.
    m_scheduled.notify_all();
    return sequence;
}

// Takes the earliest entry due by `until`, moving time to it. A repeating
// entry stays scheduled for its next turn under the same id, sharing its task
// with the run, so cancelling it from inside the task stops it.
bool ManualScheduler::popDue(Nanoseconds until, Entry& entry) {
    const std::lock_guard lock(m_mutex);
    const auto earliest = std::min_element(
        m_entries.begin(), m_entries.end(), [](const Entry& left, const Entry& right) {
            // Ties in due time go to the lower sequence, that is, the one scheduled first.
            return std::pair(left.due, left.sequence) < std::pair(right.due, right.sequence);
        });
    if (earliest == m_entries.end() || earliest->due > until) return false;
    // The clock jumps to each due time, so a task reads now() as its own due time.
    m_now = earliest->due;
    if (earliest->interval > 0) {
        // The copy shares the task pointer: if the task cancels its own id, the entry leaves
        // m_entries but this copy keeps the task alive until it returns.
        entry = *earliest;
        // A 0.1 s repeat due at 1.0 s is next due at 1.1 s; advance(0.35) from 1.0 s runs it at
        // 1.0, 1.1, 1.2 and 1.3 s.
        earliest->due += earliest->interval;
    } else {
        entry = std::move(*earliest);
        m_entries.erase(earliest);
    }
    return true;
}

}  // namespace zoriva
