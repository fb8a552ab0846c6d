#include <gtest/gtest.h>

#include <vector>

#include "zoriva/engine/SlateCode.hpp"

namespace zoriva {
namespace {

SlateCode::RandomSource sequence(std::vector<std::uint32_t> draws) {
    return [draws = std::move(draws), next = std::size_t(0)]() mutable { return draws.at(next++); };
}

// 2^32 = 24 * 178956970 + 16: the top 16 values would favour the first 16
// characters, so 4294967280 and above are drawn again; 4294967279 is the last
// value kept and maps to the last character.
TEST(SlateCodeTest, DrawsInTheIncompleteTopBlockAreThrownAway) {
    EXPECT_EQ(SlateCode::make(sequence({4294967280u, 4294967295u, 4294967279u, 0, 1, 23})), "9AC9");
}

TEST(SlateCodeTest, EveryCharacterIsEquallyLikelyOverOneFullBlock) {
    std::vector<std::uint32_t> draws;
    for (std::uint32_t i = 0; i < 24 * 4; ++i) draws.push_back(4294967279u - i);
    const auto random = sequence(draws);
    std::string all;
    for (int i = 0; i < 24; ++i) all += SlateCode::make(random);
    for (const char c : SlateCode::alphabet) EXPECT_EQ(std::count(all.begin(), all.end(), c), 4) << c;
}

TEST(SlateCodeTest, SystemCodesAreFourCharactersOfTheAlphabet) {
    const auto random = SlateCode::systemRandom();
    for (int i = 0; i < 50; ++i) {
        const std::string code = SlateCode::make(random);
        ASSERT_EQ(code.size(), 4u);
        for (const char c : code) EXPECT_NE(SlateCode::alphabet.find(c), std::string_view::npos) << code;
    }
}

}  // namespace
}  // namespace zoriva
