#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/sinks/ActivityAssertion.hpp"

namespace zoriva {
namespace {

TEST(ActivityAssertion, HoldsOneTokenUntilEnded) {
    ActivityAssertion assertion("sinks.window");
    assertion.begin("Zoriva is showing the Stage window to a meeting app");
    assertion.begin("another reason");
    EXPECT_EQ(assertion.token(), "Zoriva is showing the Stage window to a meeting app");
    assertion.end();
    EXPECT_FALSE(assertion.isHeld());
    assertion.begin("another reason");
    EXPECT_EQ(assertion.token(), "another reason");
}

// Begins assertions of two sinks, one twice; exits 0 when exactly one notice
// was logged, and lists what was.
[[noreturn]] void beginAssertionsAndExit() {
    const LogRecorder log;
    ActivityAssertion window("sinks.window");
    window.begin("showing the Stage window");
    window.end();
    window.begin("showing it again");
    ActivityAssertion display("sinks.display");
    display.begin("showing the Stage on a virtual display");
    const std::vector<LogLine> expected{
        {"sinks.window", LogLevel::info,
         "Idle sleep is not held off while showing the Stage window: no session inhibit facility"}};
    const auto lines = log.lines();
    for (const LogLine& line : lines) std::cerr << line << "\n";
    std::exit(lines == expected ? 0 : 1);
}

// The notice is said once per process, so it is checked in a fresh one: the
// threadsafe style runs the test again in a new process of this program.
TEST(ActivityAssertion, SaysOncePerProcessThatIdleSleepIsNotHeldOff) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(beginAssertionsAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zoriva
