#include <gtest/gtest.h>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/sinks/ActivityAssertion.hpp"

namespace zoriva {
namespace {

TEST(ActivityAssertion, HoldsOneTokenUntilEnded) {
    const LogRecorder log;
    ActivityAssertion assertion("sinks.window");
    assertion.begin("Zoriva is showing the Stage window to a meeting app");
    assertion.begin("another reason");
    EXPECT_EQ(assertion.token(), "Zoriva is showing the Stage window to a meeting app");
    assertion.end();
    EXPECT_FALSE(assertion.isHeld());
    assertion.begin("another reason");
    EXPECT_EQ(assertion.token(), "another reason");

    ActivityAssertion other("sinks.display");
    other.begin("Zoriva is showing the Stage on a virtual display");
    EXPECT_LE(log.lines().size(), 1u);  // said once per process
}

}  // namespace
}  // namespace zoriva
