/*
 * Checks that a stage window frame survives a trip through its text form, and that parse accepts
 * only four whole numbers split by single spaces. The size must be positive and at most 32767, and
 * the position must be in range, so 40000 is refused. Anything else gives no frame.
 */
#include <gtest/gtest.h>

#include "zoriva/sinks/StageWindowFrame.hpp"

namespace zoriva {
namespace {

TEST(StageWindowFrame, ReadsBackWhatItWrites) {
    for (const StageWindowFrame frame : {StageWindowFrame{10, 20, 960, 540}, StageWindowFrame{-1920, -5, 1, 32767}}) {
        EXPECT_EQ(StageWindowFrame::parse(frame.text()), frame) << frame;
    }
}

TEST(StageWindowFrame, RefusesAnythingButFourWholeNumbersInRange) {
    for (const char* text : {"", "10 20 960", "10 20 960 540 1", "10  20 960 540", " 10 20 960 540",
                             "10 20 960 540 ", "10 20 0 540", "10 20 960 -1", "10 20 32768 540",
                             "40000 20 960 540", "10 20 960.5 540", "a b c d", "10,20,960,540",
                             "99999999999 0 1 1"}) {
        EXPECT_EQ(StageWindowFrame::parse(text), std::nullopt) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace zoriva
