/*
 * Checks that ZRPalette::identity maps any 64-bit index onto four colours by wrapping modulo 4,
 * with or without the light flag.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "zoriva/foundation/ZRPalette.hpp"

namespace zoriva {
namespace {

TEST(ZRPalette, IdentityWrapsAnyIndexOntoTheFourColours) {
    // Negative indices wrap upward: −6 lands on 2, −1 on 3; the minimum, −2^63, is a multiple of 4
    // and lands on 0.
    const struct {
        std::int64_t index;
        std::uint32_t hex;
    } cases[] = {
        {0, 0x2B6DCB},
        {1, 0xB98918},
        {3, 0xAD4D83},
        {4, 0x2B6DCB},
        {5, 0xB98918},
        {-1, 0xAD4D83},
        {-4, 0x2B6DCB},
        {-6, 0x27AB7C},
        {std::numeric_limits<std::int64_t>::min(), 0x2B6DCB},
        {std::numeric_limits<std::int64_t>::max(), 0xAD4D83},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZRPalette::identity(c.index), RGBA::hex(c.hex)) << c.index;
        EXPECT_EQ(ZRPalette::identity(c.index, true), RGBA::hex(c.hex)) << c.index << " on light";
    }
}

}  // namespace
}  // namespace zoriva
