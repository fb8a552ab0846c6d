/*
 * Checks that trimmed drops ASCII white space from both ends only.
 */
#include <gtest/gtest.h>

#include <string>

#include "zoriva/foundation/Trimmed.hpp"

namespace zoriva {
namespace {

TEST(Trimmed, DropsWhiteSpaceAtTheEndsOnly) {
    // The length-taking constructors keep the embedded NUL, which must survive while the space
    // after it goes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"DELL U2720Q", "DELL U2720Q"},
        {"  DELL U2720Q \r\n", "DELL U2720Q"},
        {"\tx", "x"},
        {"x\f", "x"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is not ASCII white space
        {std::string("a\0b ", 4), std::string("a\0b", 3)},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(trimmed(text), expected) << ::testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace zoriva
