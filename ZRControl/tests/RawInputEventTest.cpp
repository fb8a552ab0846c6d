#include <gtest/gtest.h>

#include <vector>

#include "zoriva/control/RawInputEvent.hpp"

namespace zoriva {
namespace {

// The tail of a raw event: the mask words, then a value and a raw value
// (32.32 fixed point, two words each) per valuator set, lowest first.
std::vector<std::uint32_t> valuators(std::uint32_t mask,
                                     const std::vector<std::int32_t>& integrals) {
    std::vector<std::uint32_t> tail{mask};
    for (const std::int32_t value : integrals)
        tail.insert(tail.end(), {std::uint32_t(value), 0});
    for (const std::int32_t value : integrals)
        tail.insert(tail.end(), {std::uint32_t(value), 0});
    return tail;
}

TEST(RawInputEvent, DecodesWhatEachEventMeansForActivity) {
    const std::vector<std::uint16_t> wheelOnValuators2And3{2, 3};
    const struct {
        const char* name;
        std::uint16_t type;
        std::uint32_t detail;
        std::vector<std::uint32_t> tail;
        std::optional<RawInput> expected;
    } cases[] = {
        {"key press", xi::rawKeyPress, 38, {}, RawInput::keyPress},
        {"key release", xi::rawKeyRelease, 38, {}, std::nullopt},
        {"left button", xi::rawButtonPress, 1, {}, RawInput::buttonPress},
        {"back button", xi::rawButtonPress, 8, {}, RawInput::buttonPress},
        {"left release", xi::rawButtonRelease, 1, {}, RawInput::buttonRelease},
        {"wheel up", xi::rawButtonPress, 4, {}, RawInput::scroll},
        {"wheel right", xi::rawButtonPress, 7, {}, RawInput::scroll},
        {"wheel release", xi::rawButtonRelease, 5, {}, std::nullopt},
        {"button 0", xi::rawButtonPress, 0, {}, std::nullopt},
        {"x moved", xi::rawMotion, 0, valuators(0b1, {3}), RawInput::motion},
        {"y moved", xi::rawMotion, 0, valuators(0b10, {-1}), RawInput::motion},
        {"x and y unchanged", xi::rawMotion, 0, valuators(0b11, {0, 0}), std::nullopt},
        {"smooth scroll", xi::rawMotion, 0, valuators(0b1000, {-15}), RawInput::scroll},
        {"scroll with motion", xi::rawMotion, 0, valuators(0b111, {1, 1, 15}), RawInput::scroll},
        {"other axis", xi::rawMotion, 0, valuators(0b10000, {7}), std::nullopt},
        {"no valuators", xi::rawMotion, 0, {}, std::nullopt},
        {"unknown type", 99, 1, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const RawEventFields event{c.type, c.detail, std::uint16_t(c.tail.empty() ? 0 : 1), c.tail};
        EXPECT_EQ(decodeRawEvent(event, wheelOnValuators2And3), c.expected) << c.name;
    }
}

TEST(RawInputEvent, AValuatorBeyondTheFirstMaskWordIsFound) {
    // Valuator 33 is a scroll axis: the second mask word, bit 1.
    std::vector<std::uint32_t> tail{0, 0b10, 5, 0, 5, 0};
    EXPECT_EQ(decodeRawEvent({xi::rawMotion, 0, 2, tail}, {33}), RawInput::scroll);
    EXPECT_EQ(decodeRawEvent({xi::rawMotion, 0, 2, tail}, {}), std::nullopt);
}

TEST(RawInputEvent, RefusesAnEventWhoseValuesDoNotFitItsLength) {
    const std::vector<std::uint32_t> twoValuators = valuators(0b11, {4, 4});
    const struct {
        const char* name;
        std::uint16_t maskWords;
        std::size_t tailWords;
        bool wellFormed;
    } cases[] = {
        {"complete", 1, twoValuators.size(), true},
        {"raw values cut off", 1, twoValuators.size() - 1, false},
        {"values cut off", 1, 3, false},
        {"mask longer than the event", 40, twoValuators.size(), false},
        {"mask only", 1, 1, false},
    };
    for (const auto& c : cases) {
        const RawEventFields event{xi::rawMotion, 0, c.maskWords,
                                   std::span(twoValuators.data(), c.tailWords)};
        EXPECT_EQ(isWellFormed(event), c.wellFormed) << c.name;
        if (!c.wellFormed) {
            EXPECT_EQ(decodeRawEvent(event, {}), std::nullopt) << c.name;
        }
    }
    // A key press with a full mask of 32 valuators but no values.
    const std::vector<std::uint32_t> allSet{0xFFFFFFFF};
    EXPECT_EQ(decodeRawEvent({xi::rawKeyPress, 38, 1, allSet}, {}), std::nullopt);
}

}  // namespace
}  // namespace zoriva
