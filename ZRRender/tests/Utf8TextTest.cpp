#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Utf8Text.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

TEST(Utf8Text, SplitsIntoCodePointsAndRejoinsToTheInput) {
    // A two-byte, a three-byte and a four-byte character, a stray continuation
    // byte, an overlong encoding and a sequence cut short at the end.
    const std::string text = "a\u00E9\u2026\U0001F600\x80\xC0\xAF\xE2\x80";
    const auto pieces = utf8::characters(text);
    EXPECT_THAT(pieces, ElementsAre("a", "\u00E9", "\u2026", "\U0001F600", "\x80", "\xC0", "\xAF",
                                    "\xE2", "\x80"));
    std::string joined;
    for (const auto piece : pieces) joined += piece;
    EXPECT_EQ(joined, text);
    EXPECT_EQ(utf8::prefix(text, 3), "a\u00E9\u2026");
    EXPECT_EQ(utf8::prefix(text, 100), text);
}

struct TrimCase {
    std::string text;
    bool newlines;
    std::string expected;
};

TEST(Utf8Text, TrimsSpacesAndOptionallyLineBreaks) {
    const TrimCase cases[] = {
        {"  AB12 ", false, "AB12"},
        {"\t\u00A0AB 12\u3000", false, "AB 12"},
        {"\nAB12\n", false, "\nAB12\n"},
        {"\n AB12\r\n\u2028", true, "AB12"},
        {"   ", true, ""},
        {"", false, ""},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(utf8::trimmed(c.text, c.newlines), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace zoriva
