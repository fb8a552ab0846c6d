#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "zoriva/foundation/Eventually.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;

// Each wait blocks until the other thread signals, so the condition is
// checked once per change instead of in a spin.
TEST(Eventually, ChecksAgainEachTimeTheWaitReturns) {
    std::mutex mutex;
    std::condition_variable changed;
    int value = 0;
    int waits = 0;
    std::thread writer([&] {
        for (int step = 0; step < 3; ++step) {
            const std::lock_guard lock(mutex);
            ++value;
            changed.notify_all();
        }
    });
    const bool reached = eventually(
        [&] {
            const std::lock_guard lock(mutex);
            return value == 3;
        },
        [&](std::chrono::milliseconds left) {
            ++waits;
            std::unique_lock lock(mutex);
            const int seen = value;
            changed.wait_for(lock, left, [&] { return value != seen; });
            return true;
        },
        10s);
    writer.join();
    EXPECT_TRUE(reached);
    EXPECT_LE(waits, 3);
}

// The wait is never handed more than what is left of the patience, and a
// condition that never holds is given up once it has run out.
TEST(Eventually, GivesUpWhenThePatienceIsSpent) {
    std::mutex mutex;
    std::condition_variable nothing;  // no change ever comes
    std::vector<std::chrono::milliseconds> lefts;
    const auto began = std::chrono::steady_clock::now();
    const bool reached = eventually([] { return false; },
                                    [&](std::chrono::milliseconds left) {
                                        lefts.push_back(left);
                                        std::unique_lock lock(mutex);
                                        nothing.wait_for(lock, std::min(left, 10ms));
                                        return true;
                                    },
                                    40ms);
    EXPECT_FALSE(reached);
    EXPECT_GE(std::chrono::steady_clock::now() - began, 40ms);
    ASSERT_FALSE(lefts.empty());
    EXPECT_LE(lefts.front(), 40ms);
    for (std::size_t i = 1; i < lefts.size(); ++i) EXPECT_LE(lefts[i], lefts[i - 1]);
}

TEST(Eventually, AConditionThatAlreadyHoldsNeverWaits) {
    int waits = 0;
    EXPECT_TRUE(eventually([] { return true; }, [&](std::chrono::milliseconds) { return ++waits > 0; }, 0ms));
    EXPECT_EQ(waits, 0);
}

// A wait that reports nothing more can come ends the wait at once, long
// before the patience is spent.
TEST(Eventually, AWaitThatGivesUpEndsIt) {
    int waits = 0;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(eventually([] { return false; }, [&](std::chrono::milliseconds) { return ++waits < 0; }, 10s));
    EXPECT_EQ(waits, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
}

}  // namespace
}  // namespace zoriva
