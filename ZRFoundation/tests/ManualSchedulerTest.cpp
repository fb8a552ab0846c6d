/*
 * Checks ManualScheduler, whose clock moves only when the test calls advance. Tasks that fall due
 * within an advanced window run in time order, then in scheduling order. Posts wait for the next
 * runPending turn, a repeat reuses one task object, and cancelling twice does nothing more.
 * Watched descriptors are drained on turns when they have input, and a dropped watch is skipped.
 * Letting go of a task that owns a watch must not block or reach a scheduler part already gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "zoriva/foundation/ManualScheduler.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records "name@time" for every task that runs.
class ManualSchedulerTest : public ::testing::Test {
protected:
    Scheduler::Task note(std::string name) {
        // to_string(10.15) gives "10.150000", and the first five characters keep "10.15".
        return [this, name] { runs.push_back(name + "@" + std::to_string(scheduler.now()).substr(0, 5)); };
    }

    // The clock starts at 10, so run times read as 10 plus the delay.
    ManualScheduler scheduler{10};
    std::vector<std::string> runs;
};

TEST_F(ManualSchedulerTest, DelayedTaskRunsOnlyOnceItsTimeHasCome) {
    scheduler.after(0.15, note("reconcile"));
    scheduler.advance(0.149);
    EXPECT_THAT(runs, IsEmpty());
    // The task falls due once the two advances together reach its 0.15 delay.
    scheduler.advance(0.001);
    EXPECT_THAT(runs, ElementsAre("reconcile@10.15"));
    scheduler.advance(5);
    EXPECT_EQ(runs.size(), 1u);
    // advance moves the clock by the full amount even after the last task has run.
    EXPECT_DOUBLE_EQ(scheduler.now(), 15.15);
}

TEST_F(ManualSchedulerTest, TasksRunInTimeOrderThenSchedulingOrder) {
    scheduler.after(2, note("late"));
    scheduler.after(1, note("first"));
    scheduler.after(1, note("second"));
    // A posted task runs at the current time, ahead of every delayed task.
    scheduler.post(note("posted"));
    scheduler.advance(3);
    EXPECT_THAT(runs, ElementsAre("posted@10.00", "first@11.00", "second@11.00", "late@12.00"));
}

TEST_F(ManualSchedulerTest, RepeatingTaskRunsEveryIntervalUntilCancelled) {
    const auto timer = scheduler.repeat(1, note("tick"));
    scheduler.advance(3.5);
    // The first tick comes at 11, not 10, because repeat waits one interval before its first run;
    // 3.5 seconds give three ticks.
    EXPECT_THAT(runs, ElementsAre("tick@11.00", "tick@12.00", "tick@13.00"));
    scheduler.cancel(timer);
    scheduler.advance(10);
    EXPECT_EQ(runs.size(), 3u);
    // Cancelling a repeat removes it from the pending tasks altogether.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// A real loop runs the same task object each time, so state it carries grows.
TEST_F(ManualSchedulerTest, RepeatingTaskKeepsItsStateFromRunToRun) {
    std::vector<int> counts;
    // The mutable counter lives inside the lambda, so getting 1, 2, 3 shows the same object ran
    // each time rather than a fresh copy.
    scheduler.repeat(1, [&counts, count = 0]() mutable { counts.push_back(++count); });
    scheduler.advance(3);
    EXPECT_THAT(counts, ElementsAre(1, 2, 3));
}

TEST_F(ManualSchedulerTest, CancelStopsAPendingTaskAndIgnoresUnknownOnes) {
    const auto save = scheduler.after(1, note("save"));
    scheduler.after(1, note("other"));
    scheduler.cancel(save);
    // Cancelling an already cancelled ID, or one never issued, does nothing.
    scheduler.cancel(save);
    scheduler.cancel(Scheduler::TimerID{999});
    scheduler.advance(2);
    EXPECT_THAT(runs, ElementsAre("other@11.00"));
}

TEST_F(ManualSchedulerTest, RepeatingTaskCanCancelItself) {
    // timer is captured by reference, so the task reads the ID that repeat returned once it has
    // been assigned.
    Scheduler::TimerID timer;
    int count = 0;
    timer = scheduler.repeat(1, [&] {
        if (++count == 2) scheduler.cancel(timer);
    });
    scheduler.advance(10);
    EXPECT_EQ(count, 2);
}

TEST_F(ManualSchedulerTest, TasksScheduledWhileAdvancingRunWhenTheyFallDueInTheWindow) {
    scheduler.after(1, [&] {
        // outer runs at 11 and posted right after it. inner is due at 12, inside the window ending
        // at 13, so it runs. beyond is due at 16 and stays pending.
        runs.push_back("outer");
        scheduler.after(1, note("inner"));
        scheduler.after(5, note("beyond"));
        scheduler.post(note("posted"));
    });
    scheduler.advance(3);
    EXPECT_THAT(runs, ElementsAre("outer", "posted@11.00", "inner@12.00"));
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(ManualSchedulerTest, UnusableDelaysAndIntervalsDoNotStallTime) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Negative and NaN delays act as no delay, so the tasks run on the next turn at the current
    // time.
    scheduler.after(-3, note("negative"));
    scheduler.after(nan, note("nan"));
    scheduler.runPending();
    EXPECT_THAT(runs, ElementsAre("negative@10.00", "nan@10.00"));

    int ticks = 0;
    // A zero interval does not spin: 0.01 s of advance gives 10 ticks, one per millisecond by
    // these numbers.
    scheduler.repeat(0, [&] { ++ticks; });
    scheduler.advance(0.01);
    EXPECT_EQ(ticks, 10);
    // A negative advance leaves the clock where it was.
    scheduler.advance(-1);
    EXPECT_DOUBLE_EQ(scheduler.now(), 10.01);
}

TEST_F(ManualSchedulerTest, PostsFromOtherThreadsRunOnTheNextTurn) {
    std::thread worker([&] { scheduler.post(note("from worker")); });
    worker.join();
    // A post from another thread runs nothing by itself; the task waits for runPending on the test
    // thread.
    EXPECT_THAT(runs, IsEmpty());
    scheduler.runPending();
    EXPECT_THAT(runs, ElementsAre("from worker@10.00"));
}

TEST_F(ManualSchedulerTest, AwaitPendingReturnsWhenAnotherThreadSchedulesATask) {
    // With nothing pending, awaitPending waits out its 0.01 s and returns false.
    EXPECT_FALSE(scheduler.awaitPending(0.01));
    std::thread worker([&] { scheduler.after(1, note("from worker")); });
    // Returns true once the worker's after call adds a task, long before 10 s pass.
    EXPECT_TRUE(scheduler.awaitPending(10));
    worker.join();
    EXPECT_THAT(runs, IsEmpty()) << "waiting runs nothing";
    EXPECT_EQ(scheduler.now(), 10) << "nor moves time";
    scheduler.advance(1);
    EXPECT_THAT(runs, ElementsAre("from worker@11.00"));
}

// A pipe whose read end is non-blocking, closed with the test.
class Pipe {
public:
    Pipe() {
        EXPECT_EQ(pipe(m_ends.data()), 0);
    }
    // Only ends still open (not -1) are closed, so an end already closed by closeWriteEnd is not
    // closed again.
    ~Pipe() {
        for (int end : m_ends)
            if (end >= 0) close(end);
    }
    int readEnd() const { return m_ends[0]; }
    void write(const char* text) { EXPECT_GT(::write(m_ends[1], text, std::char_traits<char>::length(text)), 0); }
    void closeWriteEnd() {
        close(m_ends[1]);
        m_ends[1] = -1;
    }
    // What one read takes; empty at the end.
    std::string read() {
        std::array<char, 64> buffer{};
        const ssize_t count = ::read(m_ends[0], buffer.data(), buffer.size());
        // A zero or negative count both give an empty string, so end of file and a failed read
        // look the same.
        return count > 0 ? std::string(buffer.data(), std::size_t(count)) : std::string();
    }

private:
    std::array<int, 2> m_ends{-1, -1};
};

TEST_F(ManualSchedulerTest, WatchedDescriptorIsDrainedOnEachTurnItHasInput) {
    Pipe pipe;
    std::vector<std::string> reads;
    // The drain's result says whether to keep watching, so returning false after an empty read
    // ends the watch.
    auto watch = scheduler.watch(pipe.readEnd(), [&] {
        reads.push_back(pipe.read());
        return !reads.back().empty();
    });
    // With no input on the descriptor, the drain is not called.
    scheduler.runPending();
    EXPECT_THAT(reads, IsEmpty());
    pipe.write("READY");
    scheduler.advance(1);
    scheduler.runPending();
    EXPECT_THAT(reads, ElementsAre("READY"));

    // The end of input is drained once, then the watch stops of itself.
    pipe.closeWriteEnd();
    // The first turn after closing reads end of file, records "" and returns false. The second
    // turn calls nothing, so only one empty read is recorded.
    scheduler.runPending();
    scheduler.runPending();
    EXPECT_THAT(reads, ElementsAre("READY", ""));
}

TEST_F(ManualSchedulerTest, DroppedWatchIsNotDrained) {
    Pipe first;
    Pipe second;
    int drains = 0;
    std::unique_ptr<Scheduler::Watch> secondWatch;
    // The first drain drops the second watch, whose descriptor is also readable on that turn.
    auto firstWatch = scheduler.watch(first.readEnd(), [&] {
        first.read();
        secondWatch.reset();
        return true;
    });
    secondWatch = scheduler.watch(second.readEnd(), [&] {
        ++drains;
        return true;
    });
    first.write("x");
    second.write("y");
    // Both descriptors are readable on this turn, but the first drain resets secondWatch, so the
    // second drain never runs.
    scheduler.runPending();
    EXPECT_EQ(drains, 0);
    // With the first watch dropped too, the scheduler leaves the new "x" unread, and the test
    // reads it itself.
    firstWatch.reset();
    first.write("x");
    scheduler.runPending();
    EXPECT_EQ(first.read(), "x");
}

TEST_F(ManualSchedulerTest, AwaitReadableReturnsWhenAWatchedDescriptorHasInput) {
    Pipe pipe;
    auto watch = scheduler.watch(pipe.readEnd(), [] { return true; });
    // With nothing readable, awaitReadable times out and returns false.
    EXPECT_FALSE(scheduler.awaitReadable(0.01));
    std::thread writer([&] { pipe.write("x"); });
    EXPECT_TRUE(scheduler.awaitReadable(10));
    writer.join();
    // Waiting for input does not move the clock.
    EXPECT_EQ(scheduler.now(), 10);
    watch.reset();
    EXPECT_FALSE(scheduler.awaitReadable(10)) << "no descriptor is watched any more";
}

// What a task owns may hold a watch of the same scheduler: letting the task
// go, by cancelling it, by running it or with the scheduler, must not wait
// on the scheduler's own lock or reach a part of it already gone.
TEST_F(ManualSchedulerTest, ATaskOwningAWatchCanBeCancelledRunOrLeftBehind) {
    Pipe pipe;
    auto owning = [&](ManualScheduler& owner) {
        // A shared_ptr lets the lambda hold the watch and still be copyable, since a captured
        // unique_ptr would make it move-only.
        std::shared_ptr<Scheduler::Watch> watch = owner.watch(pipe.readEnd(), [] { return true; });
        // The task does nothing but keep the watch alive, so destroying the task is what drops the
        // watch.
        return [watch] {};
    };
    // Cancelling destroys the first task, and with it the first watch.
    scheduler.cancel(scheduler.after(1, owning(scheduler)));
    scheduler.after(1, owning(scheduler));
    // Running the second task and then discarding it drops the second watch.
    scheduler.advance(2);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    {
        ManualScheduler leftBehind;
        // leftBehind is destroyed while a timer and a post are still pending, each owning a watch
        // on leftBehind itself.
        leftBehind.after(1, owning(leftBehind));
        leftBehind.post(owning(leftBehind));
    }
    pipe.write("x");
    EXPECT_FALSE(scheduler.awaitReadable(0)) << "every watch went with its task";
}

}  // namespace
}  // namespace zoriva
