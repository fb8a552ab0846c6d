/*
 * Tests QtScheduler under a real QCoreApplication: tasks posted from several threads, delays that
 * never fire early, cancelling, including a repeating timer cancelling itself, the monotonic
 * clock, and draining a pipe through watch. Each test turns the loop with runEventLoopUntil, since
 * no task runs until the loop does.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <QCoreApplication>
#include <QTimer>


#include "zoriva/foundation/QtScheduler.hpp"
#include "zoriva/foundation/RunEventLoopUntil.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

class QtSchedulerTest : public ::testing::Test {
protected:
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    // Declared before the scheduler, so the application is built first and destroyed last.
    QCoreApplication application{argc, argv};
    QtScheduler scheduler;
};

TEST_F(QtSchedulerTest, PostedTasksRunInOrderOnTheLoopThreadFromAnyThread) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    scheduler.post([&] { order.push_back(1); });
    std::thread other([&] { scheduler.post([&] {
        order.push_back(2);
        threads.push_back(std::this_thread::get_id());
    }); });
    other.join();
    scheduler.post([&] { order.push_back(3); });
    // Nothing has run yet: post only queues, even from the loop's own thread.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(testing::runEventLoopUntil([&] { return order.size() == 3; }));
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    // Exactly one recorded thread, this one: the task posted from the other thread ran on the
    // loop's thread.
    EXPECT_THAT(threads, ElementsAre(std::this_thread::get_id()));
}

TEST_F(QtSchedulerTest, DelayedTasksNeverRunEarlyAndCancelledOnesNeverRun) {
    const double start = scheduler.now();
    double ranAt = 0;
    bool cancelledRan = false;
    scheduler.after(0.05, [&] { ranAt = scheduler.now(); });
    const auto cancelled = scheduler.after(0.01, [&] { cancelledRan = true; });
    scheduler.cancel(cancelled);
    scheduler.cancel(Scheduler::TimerID{9999});  // unknown: ignored
    ASSERT_TRUE(testing::runEventLoopUntil([&] { return ranAt > 0; }));
    // 50 ms converts to exactly 50 ms and both readings come from the monotonic clock, so the gap
    // is at least 0.05.
    EXPECT_GE(ranAt - start, 0.05);
    EXPECT_FALSE(cancelledRan);
}

TEST_F(QtSchedulerTest, ARepeatingTaskCanCancelItselfFromInside) {
    int runs = 0;
    Scheduler::TimerID timer;
    // The lambda captures `timer` by reference, so it sees the id stored once repeat returns;
    // repeat raises 0.001 s to minimumInterval if that is larger.
    timer = scheduler.repeat(0.001, [&] {
        if (++runs == 3) scheduler.cancel(timer);
    });
    ASSERT_TRUE(testing::runEventLoopUntil([&] { return runs >= 3; }));
    bool later = false;
    // Waiting on a later one-shot gives the repeating timer time to fire again had cancel not
    // stopped it.
    scheduler.after(0.02, [&] { later = true; });
    ASSERT_TRUE(testing::runEventLoopUntil([&] { return later; }));
    EXPECT_EQ(runs, 3);
}

TEST_F(QtSchedulerTest, NowIsTheMonotonicClockInSeconds) {
    timespec before{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    const double now = scheduler.now();
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);
    // now() must fall between two direct CLOCK_MONOTONIC readings taken around it.
    EXPECT_GE(now, double(before.tv_sec) + before.tv_nsec * 1e-9);
    EXPECT_LE(now, double(after.tv_sec) + after.tv_nsec * 1e-9);
}

// A host's pipe read from the loop: lines as they come, then its end.
TEST_F(QtSchedulerTest, WatchDrainsADescriptorOnTheLoopUntilItsEnd) {
    int ends[2] = {-1, -1};
    // Non-blocking, so a drain call with nothing to read gets -1 from read instead of waiting.
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);  // drains also run when the loop is about to sleep
    std::string read;
    bool ended = false;
    auto watch = scheduler.watch(ends[0], [&] {
        char buffer[16];
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count > 0) read.append(buffer, std::size_t(count));
        // A read of 0 means the write end closed, and returning false then ends the watch; a -1
        // from an empty pipe keeps it.
        ended = count == 0;
        return !ended;
    });
    ASSERT_EQ(write(ends[1], "READY\n", 6), 6);
    EXPECT_TRUE(testing::runEventLoopUntil([&] { return read == "READY\n"; }));
    close(ends[1]);
    EXPECT_TRUE(testing::runEventLoopUntil([&] { return ended; }));
    // The watch is destroyed before its descriptor is closed.
    watch.reset();
    close(ends[0]);
}

}  // namespace
}  // namespace zoriva
