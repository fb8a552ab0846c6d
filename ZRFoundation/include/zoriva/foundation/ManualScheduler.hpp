// A Scheduler on virtual time for tests: nothing runs until the test calls
// `advance` or `runPending`, and then every task falls due in time order (ties
// in the order they were first scheduled) with `now` reading its due time, so
// a one-second debounce is tested in microseconds. Tasks scheduled while
// advancing run in the same call when they fall due within it.
//
// Time is kept in whole nanoseconds, so advancing by 0.149 and then 0.001
// reaches a deadline 0.15 away exactly; delays are capped at 10^9 seconds.
//
// Watched descriptors are real: each `advance` first polls them without
// waiting and drains the readable ones, so a test that waits for another
// process calls `runPending` until what it waits for has arrived.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(double start = 0);
    ~ManualScheduler() override;
    ManualScheduler(const ManualScheduler&) = delete;
    ManualScheduler& operator=(const ManualScheduler&) = delete;

    void post(Task task) override;
    TimerID after(double delay, Task task) override;
    TimerID repeat(double interval, Task task) override;
    void cancel(TimerID timer) override;
    double now() const override;
    std::unique_ptr<Watch> watch(int descriptor, std::function<bool()> drain) override;

    // Moves time forward by `seconds` (negative or NaN: not at all), running
    // whatever falls due on the way.
    void advance(double seconds);
    // Runs what is due now, posted tasks included, without moving time.
    void runPending() { advance(0); }
    // Tasks waiting to run: posted, delayed and repeating.
    std::size_t pendingCount() const;
    // Waits up to `seconds` of real time for a watched descriptor to become
    // readable, without running anything or moving time; false when none did.
    bool awaitReadable(double seconds) const;
    // Waits up to `seconds` of real time until a task is waiting to run, as
    // when another thread schedules one, without running it; false when none is.
    bool awaitPending(double seconds) const;

private:
    using Nanoseconds = std::int64_t;

    struct Entry {
        Nanoseconds due = 0;
        std::uint64_t sequence = 0;  // orders ties; also the timer's id
        Nanoseconds interval = 0;    // above 0 for repeating tasks
        // Shared, so a repeating task keeps its captured state from run to run.
        std::shared_ptr<Task> task;
    };

    struct Watched {
        std::uint64_t id = 0;
        int descriptor = -1;
        // Shared, so a drain that drops its own watch runs to its end.
        std::shared_ptr<std::function<bool()>> drain;
    };
    class ManualWatch;

    std::uint64_t schedule(Nanoseconds due, Nanoseconds interval, Task task);
    bool popDue(Nanoseconds until, Entry& entry);
    void drainReadable();
    void unwatch(std::uint64_t id);

    mutable std::mutex m_mutex;  // guards every member below; posts come from any thread
    mutable std::condition_variable m_scheduled;  // told of every new task
    Nanoseconds m_now;
    std::uint64_t m_nextSequence = 1;
    std::vector<Entry> m_entries;
    std::vector<Watched> m_watched;
};

}  // namespace zoriva
