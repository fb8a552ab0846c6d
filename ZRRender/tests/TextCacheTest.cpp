/*
 * Exercises TextCache through FakeText. Its fake rasteriser makes each character 5 pixels wide at
 * size 10, and logs every string it rasterises and every measurement it takes. The tests cover the
 * cut to 48 characters with an ellipsis, fitting to a maximum width with a minimum count of kept
 * characters, and keying masks by string and style. They also check failures that leave no entry,
 * dropping a quarter of the 256 slots by recent use, an advance table that is emptied once it is
 * too large, and a purge that clears everything.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "FakeText.hpp"

namespace zoriva {
namespace {

using testing::FakeText;
using ::testing::ElementsAre;

// 10 pixels: every fake character is 5 pixels wide.
const TextStyle body = TextStyle::ofSize(10, TextStyle::Weight::regular);

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

struct CutCase {
    const char* name;
    std::string text;
    std::string shown;
};

class TextCacheCut : public ::testing::TestWithParam<CutCase> {};

// The log must hold exactly one string, the shown one, so the full text is never rasterised as
// well.
TEST_P(TextCacheCut, LongStringsKeepTheirFirstCharactersTrimmedWithAnEllipsis) {
    FakeText text;
    const auto entry = text.cache.entry(GetParam().text, body);
    ASSERT_TRUE(entry);
    EXPECT_THAT(text.log->rasterised, ElementsAre(GetParam().shown));
}

// A text of 49 characters becomes 47 plus an ellipsis, which is 48 in all. In the trailing-space
// case, cutting 46 a's plus "  b" to 47 leaves one trailing space. That space is trimmed before
// the ellipsis is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCacheCut,
    ::testing::Values(
        CutCase{"FortyEightKept", repeated("a", 48), repeated("a", 48)},
        CutCase{"FortyNineCut", repeated("a", 49), repeated("a", 47) + "\u2026"},
        CutCase{"CutTrimsTrailingSpace", repeated("a", 46) + "  b", repeated("a", 46) + "\u2026"},
        // 49 two-byte characters: cut on characters, never inside one.
        CutCase{"CutCountsCharactersNotBytes", repeated("\u00E9", 49),
                repeated("\u00E9", 47) + "\u2026"},
        CutCase{"InvalidBytesCountAsCharacters", repeated("\xFF", 49),
                repeated("\xFF", 47) + "\u2026"}),
    [](const auto& info) { return info.param.name; });

TEST(TextCache, EmptyStringsHaveNoEntryAndAreNotRasterised) {
    FakeText text;
    EXPECT_FALSE(text.cache.entry("", body));
    // An empty string gets no entry even when there is room for 100 pixels and no minimum.
    EXPECT_FALSE(text.cache.entry("", body, 100, 0));
    EXPECT_EQ(text.cache.rasterisations(), 0);
}

TEST(TextCache, EntryCarriesTheMaskAndMetrics) {
    FakeText text;
    const auto entry = text.cache.entry("Hi", body);
    ASSERT_TRUE(entry);
    // pad = ceil(1.2) + 2 = 4; width = ceil(8 + 10); height = 8 + ceil(8) + ceil(2).
    EXPECT_EQ(*entry, (TextCache::Entry{entry->texture, 18, 18, 4, 12, 10, 7, 5, 8, 2}));
    // The texture's mask has the same 18x18 size as the entry.
    const auto* texture = dynamic_cast<const testing::FakeTexture*>(entry->texture.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mask.width, 18);
    EXPECT_EQ(texture->mask.height, 18);
}

// Both size and weight are part of the key. Four requests therefore need only three
// rasterisations, because the repeat is served from the cache.
TEST(TextCache, MasksAreMadeOncePerStringAndStyle) {
    FakeText text;
    const auto first = text.cache.entry("Main", body);
    const auto again = text.cache.entry("Main", body);
    const auto bigger = text.cache.entry("Main", TextStyle::ofSize(12, TextStyle::Weight::regular));
    const auto bolder = text.cache.entry("Main", TextStyle::ofSize(10, TextStyle::Weight::semibold));
    ASSERT_TRUE(first && again && bigger && bolder);
    EXPECT_EQ(first->texture, again->texture);
    EXPECT_NE(first->texture, bigger->texture);
    EXPECT_EQ(text.cache.rasterisations(), 3);
}

TEST(TextCache, FailedUploadGivesNoEntryAndIsNotCounted) {
    FakeText text;
    text.failUploads = true;
    EXPECT_FALSE(text.cache.entry("Main", body));
    // A failed upload leaves no slot and is not counted, so the next request tries again and
    // succeeds.
    EXPECT_EQ(text.cache.rasterisations(), 0);
    EXPECT_EQ(text.cache.slotCount(), 0u);
    text.failUploads = false;
    EXPECT_TRUE(text.cache.entry("Main", body));
}

TEST(TextCache, UnrasterisableStringGivesNoEntry) {
    FakeText text;
    // 48 characters at 400 pixels: 9600 pixels wide, over the 8192 limit.
    EXPECT_FALSE(text.cache.entry(repeated("a", 48), TextStyle::ofSize(400, TextStyle::Weight::regular)));
    // The string is refused before anything is rasterised.
    EXPECT_EQ(text.cache.rasterisations(), 0);
}

TEST(TextCache, TheNewStringPastFullSlotsDropsTheLeastRecentlyUsedQuarter) {
    FakeText text;
    // This fills all 256 slots. After the first ten are touched again, the least recently used
    // order runs s10 to s255, then s0 to s9.
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(text.cache.entry("s" + std::to_string(i), body));
    // Touch the first ten again: they become the most recently used.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(text.cache.entry("s" + std::to_string(i), body));
    EXPECT_EQ(text.cache.slotCount(), 256u);
    EXPECT_EQ(text.cache.rasterisations(), 256);

    // The 65 least recently used, s10 to s74, are dropped, leaving 192 slots. The new string then
    // takes one more.
    ASSERT_TRUE(text.cache.entry("new", body));
    // Threshold is the use at position 64 of 256: those 65 go, the new one comes.
    EXPECT_EQ(text.cache.slotCount(), 256u - 65 + 1);

    // Returns whether serving the string required a new rasterisation, meaning it was no longer
    // cached.
    const auto rasterisedAgain = [&](const std::string& string) {
        const auto before = text.cache.rasterisations();
        EXPECT_TRUE(text.cache.entry(string, body));
        return text.cache.rasterisations() > before;
    };
    EXPECT_FALSE(rasterisedAgain("s0"));    // recently touched
    EXPECT_FALSE(rasterisedAgain("s255"));  // made last
    EXPECT_TRUE(rasterisedAgain("s10"));    // the least recently used
    EXPECT_TRUE(rasterisedAgain("s74"));    // the 65th least recently used
    EXPECT_FALSE(rasterisedAgain("s75"));
}

struct FitCase {
    const char* name;
    std::string text;
    double maxWidth;
    std::int64_t minimum;
    std::optional<std::string> shown;
};

class TextCacheFit : public ::testing::TestWithParam<FitCase> {};

// When an entry is made, its advance must stay within the maximum width.
TEST_P(TextCacheFit, ShortensToTheLongestPrefixThatFits) {
    FakeText text;
    const FitCase& c = GetParam();
    const auto entry = text.cache.entry(c.text, body, c.maxWidth, c.minimum);
    if (!c.shown) {
        EXPECT_FALSE(entry);
        EXPECT_THAT(text.log->rasterised, ::testing::IsEmpty());
        return;
    }
    ASSERT_TRUE(entry);
    EXPECT_THAT(text.log->rasterised, ElementsAre(*c.shown));
    EXPECT_LE(entry->advance, c.maxWidth);
}

// Characters are 5 pixels wide; the ellipsis is one character.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCacheFit,
    ::testing::Values(
        FitCase{"WholeFitsExactly", "abcdef", 30, 2, "abcdef"},
        FitCase{"OneCharacterShort", "abcdef", 29.9, 2, "abcd\u2026"},
        FitCase{"PrefixTrimmedBeforeEllipsis", "ab  cdefgh", 26, 2, "ab\u2026"},
        FitCase{"TooFewCharactersLeft", "abcdef", 14, 3, std::nullopt},
        FitCase{"ExactlyTheMinimum", "abcdef", 15, 2, "ab\u2026"},
        FitCase{"NothingFits", "abcdef", 4, 0, std::nullopt},
        FitCase{"ZeroWidth", "abcdef", 0, 0, std::nullopt},
        FitCase{"NegativeWidth", "abcdef", -5, 0, std::nullopt},
        FitCase{"NotANumber", "abcdef", std::numeric_limits<double>::quiet_NaN(), 0, std::nullopt},
        // Cut to 47 and an ellipsis first, then fitted: 20 characters of room.
        FitCase{"CutThenFitted", repeated("a", 49), 100, 2, repeated("a", 19) + "\u2026"}),
    [](const auto& info) { return info.param.name; });

TEST(TextCache, AdvancesAreMeasuredOnceWithoutRasterising) {
    FakeText text;
    // Measuring "abc" twice gives 15 pixels, three characters at 5 each, and measures only once.
    EXPECT_EQ(text.cache.advance("abc", body), 15);
    EXPECT_EQ(text.cache.advance("abc", body), 15);
    EXPECT_EQ(text.log->measured, 1);
    EXPECT_EQ(text.cache.rasterisations(), 0);

    ASSERT_TRUE(text.cache.entry("cached", body));
    // A string that already has a mask takes its advance from that entry without measuring.
    EXPECT_EQ(text.cache.advance("cached", body), 30);
    EXPECT_EQ(text.log->measured, 1);  // read from the cached mask's entry
}

TEST(TextCache, AdvancesTableIsEmptiedWhenItHoldsMoreThan1023) {
    FakeText text;
    // A table of 1024 advances is kept. The next new string empties it first and is then stored,
    // leaving a count of 1.
    for (int i = 0; i < 1024; ++i) text.cache.advance("a" + std::to_string(i), body);
    EXPECT_EQ(text.cache.advanceCount(), 1024u);
    text.cache.advance("one more", body);
    EXPECT_EQ(text.cache.advanceCount(), 1u);
    text.cache.advance("a0", body);
    // This counts 1024 measurements, one for "one more", and one more because "a0" was lost when
    // the table was emptied.
    EXPECT_EQ(text.log->measured, 1024 + 1 + 1);  // the emptied table measures again
}

TEST(TextCache, PurgeEmptiesMasksAdvancesAndFonts) {
    FakeText text;
    ASSERT_TRUE(text.cache.entry("Main", body));
    text.cache.advance("Side", body);
    // Purging also calls the rasteriser's purge once. Afterwards "Main" must be rasterised again,
    // which makes two rasterisations in all.
    text.cache.purge();
    EXPECT_EQ(text.cache.slotCount(), 0u);
    EXPECT_EQ(text.cache.advanceCount(), 0u);
    EXPECT_EQ(text.log->purges, 1);
    ASSERT_TRUE(text.cache.entry("Main", body));
    EXPECT_EQ(text.cache.rasterisations(), 2);
}

}  // namespace
}  // namespace zoriva
