#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "zoriva/host/HostArrangement.hpp"

namespace zoriva::host {
namespace {

TEST(ParseArrangeCommand, ReadsOriginAndPins) {
    EXPECT_EQ(parseArrangeCommand("ARRANGE 100 200 0"), (HostArrangement{100, 200, {}}));
    EXPECT_EQ(parseArrangeCommand("ARRANGE -1920 1080 2 1 0 0 4294967295 -5 7\n"),
              (HostArrangement{-1920, 1080, {{1, 0, 0}, {4294967295u, -5, 7}}}));
    // Reading stops at the first thing that is not a number.
    EXPECT_EQ(parseArrangeCommand("ARRANGE 1 2 0 trailing words 5"), (HostArrangement{1, 2, {}}));
    EXPECT_EQ(parseArrangeCommand("ARRANGE \t1   2\t0"), (HostArrangement{1, 2, {}}));
}

TEST(ParseArrangeCommand, RefusesMalformedLines) {
    const char* const lines[] = {
        "ARRANGE 100 200 1 5 0",                 // five numbers, not six
        "ARRANGE 100 200 33",                    // more pins than allowed
        "ARRANGE 100 200 -1",                    // negative count
        "ARRANGE 100 200",                       // too few numbers
        "ARRANGE",                               // no numbers
        "ARRANGE x 1 2 0",                       // nothing before the first non-number
        "ARRANGE 2147483648 0 0",                // origin beyond 32 bits
        "ARRANGE 0 0 1 4294967296 0 0",          // display number beyond 32 bits
        "ARRANGE 0 0 1 -1 0 0",                  // negative display number
        "ARRANGE 0 0 0 99999999999999999999",    // beyond 64 bits
        "ARRANGED 0 0 0",                        // another word
        "arrange 0 0 0",
    };
    for (const char* line : lines) EXPECT_EQ(parseArrangeCommand(line), std::nullopt) << line;
}

TEST(ParseArrangeCommand, ReadsAtMostNinetyNineNumbers) {
    std::string full = "ARRANGE 0 0 32";
    for (int pin = 0; pin < 32; ++pin) full += " 1 2 3";
    ASSERT_TRUE(parseArrangeCommand(full));
    EXPECT_EQ(parseArrangeCommand(full)->pins.size(), 32u);
    // A 100th number is never read, so a count of 33 cannot match.
    EXPECT_EQ(parseArrangeCommand(full + " 4"), parseArrangeCommand(full));
}

}  // namespace
}  // namespace zoriva::host
