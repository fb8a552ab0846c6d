/*
 * Tests HoldToConfirm, which by default confirms a press held for half a second. poll fires once
 * during the hold, release fires only if the time has passed, and progress reports the fraction
 * held, clamped to [0, 1], with NaN reading as 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "zoriva/ui/HoldToConfirm.hpp"

namespace zoriva {
namespace {

TEST(HoldToConfirm, FiresOnceAfterAFullHold) {
    HoldToConfirm hold;
    EXPECT_FALSE(hold.poll(10));  // never pressed
    EXPECT_DOUBLE_EQ(hold.progress(10), 0);
    hold.press(10);
    EXPECT_FALSE(hold.poll(10.49));
    // 0.25 s of the 0.5 s hold gives 0.5.
    EXPECT_DOUBLE_EQ(hold.progress(10.25), 0.5);
    EXPECT_TRUE(hold.poll(10.5));
    EXPECT_FALSE(hold.poll(10.6));
    EXPECT_FALSE(hold.release(10.7));  // already fired: releasing does not fire again
    EXPECT_DOUBLE_EQ(hold.progress(10.7), 1);
}

TEST(HoldToConfirm, AnEarlyReleaseCancelsAndALateOneFires) {
    HoldToConfirm hold;
    hold.press(1);
    EXPECT_FALSE(hold.release(1.3));
    EXPECT_FALSE(hold.poll(5));  // the hold ended with the release
    EXPECT_DOUBLE_EQ(hold.progress(5), 0);

    hold.press(6);
    EXPECT_TRUE(hold.release(6.5));
    // After a release the press time is cleared.
    EXPECT_EQ(hold.pressedAt, std::nullopt);
}

TEST(HoldToConfirm, ANewPressAfterFiringCanFireAgain) {
    HoldToConfirm hold;
    hold.press(0);
    EXPECT_TRUE(hold.poll(1));
    hold.release(1.1);
    hold.press(2);
    EXPECT_DOUBLE_EQ(hold.progress(2), 0);
    EXPECT_TRUE(hold.poll(2.5));
}

TEST(HoldToConfirm, ProgressIsAFractionWithinZeroAndOne) {
    HoldToConfirm hold;
    hold.press(4);
    EXPECT_DOUBLE_EQ(hold.progress(3), 0);  // a clock read before the press
    EXPECT_DOUBLE_EQ(hold.progress(4.125), 0.25);
    EXPECT_DOUBLE_EQ(hold.progress(9), 1);
    EXPECT_DOUBLE_EQ(hold.progress(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_FALSE(hold.poll(std::numeric_limits<double>::quiet_NaN()));

    // A zero hold time fires at the moment of the press, with progress already at 1.
    HoldToConfirm instant{0};
    instant.press(1);
    EXPECT_DOUBLE_EQ(instant.progress(1), 1);
    EXPECT_TRUE(instant.poll(1));
    EXPECT_STREQ(HoldToConfirm::help, "Press and hold for half a second");
}

}  // namespace
}  // namespace zoriva
