/*
 * Checks the foundation's small value types: enum raw-value texts and exact parsing, readability
 * thresholds, PixelSize and RGBA helpers, hashing that agrees with equality, variant comparison
 * and printing, and StageSnapshot's defaults and spotlight lookup. The two helpers turn enums and
 * printable values into strings so expectations can be plain text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "zoriva/foundation/ActivitySignal.hpp"
#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/FollowKind.hpp"
#include "zoriva/foundation/LayoutKind.hpp"
#include "zoriva/foundation/LensSetting.hpp"
#include "zoriva/foundation/PermissionState.hpp"
#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/foundation/ReadabilityLevel.hpp"
#include "zoriva/foundation/SinkKind.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/foundation/TileRole.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

// Collects rawValue of every case in allCases order, so ElementsAre checks both the texts and
// their order.
template <typename E>
std::vector<std::string> rawValues() {
    std::vector<std::string> texts;
    for (const E value : allCases<E>()) texts.emplace_back(rawValue(value));
    return texts;
}

// Renders a value through its operator<< into a string.
template <typename T>
std::string printed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(RawValues, ListEveryCaseInOrderAndParseOnlyExactTexts) {
    EXPECT_THAT(rawValues<LayoutKind>(), ElementsAre("desk", "spotlight", "split", "inset", "solo"));
    EXPECT_THAT(rawValues<FollowKind>(), ElementsAre("off", "actions", "cursor", "window"));
    EXPECT_THAT(rawValues<ReadabilityLevel>(),
                ElementsAre("crisp", "readable", "headlinesOnly", "shapeOnly"));
    EXPECT_THAT(rawValues<TileRole>(), ElementsAre("spotlight", "context", "primary", "held", "off"));
    EXPECT_THAT(rawValues<AirState>(), ElementsAre("slate", "live", "hold", "panic"));
    EXPECT_THAT(rawValues<PermissionState>(), ElementsAre("unknown", "granted", "denied"));
    EXPECT_THAT(rawValues<SinkKind>(), ElementsAre("stageWindow", "virtualDisplay"));

    EXPECT_EQ(fromRawValue<SinkKind>("virtualDisplay"), SinkKind::virtualDisplay);
    // Parsing is exact: different letter case, a trailing space or an empty text gives none.
    EXPECT_EQ(fromRawValue<LayoutKind>("Desk"), std::nullopt);
    EXPECT_EQ(fromRawValue<LayoutKind>("desk "), std::nullopt);
    EXPECT_EQ(fromRawValue<LayoutKind>(""), std::nullopt);
}

// From the table: 1 and above is crisp, from 0.75 readable, from 0.5 headlinesOnly, anything lower
// shapeOnly; NaN and −infinity also give shapeOnly.
TEST(ReadabilityLevel, EachLevelStartsAtItsFloor) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double pxPerPt;
        ReadabilityLevel expected;
    } cases[] = {
        {infinity, ReadabilityLevel::crisp},
        {1.0, ReadabilityLevel::crisp},
        {0.9999, ReadabilityLevel::readable},
        {0.75, ReadabilityLevel::readable},
        {0.7499, ReadabilityLevel::headlinesOnly},
        {0.5, ReadabilityLevel::headlinesOnly},
        {0.4999, ReadabilityLevel::shapeOnly},
        {0, ReadabilityLevel::shapeOnly},
        {-infinity, ReadabilityLevel::shapeOnly},
        {std::numeric_limits<double>::quiet_NaN(), ReadabilityLevel::shapeOnly},
    };
    for (const auto& c : cases) EXPECT_EQ(readabilityLevel(c.pxPerPt), c.expected) << c.pxPerPt;
}

TEST(PixelSize, DescribesItselfWithTheMultiplicationSign) {
    // The separator is U+00D7, the multiplication sign, not the letter x.
    EXPECT_EQ(PixelSize::p1080.description(), "1920\u00D71080");
    EXPECT_EQ(PixelSize::p720, (PixelSize{1280, 720}));
    EXPECT_DOUBLE_EQ(PixelSize::p1440.aspectRatio(), 16.0 / 9.0);
    // Aspect ratio is width over height, so a zero height gives 4 / 0, infinity.
    EXPECT_TRUE(std::isinf(PixelSize{4, 0}.aspectRatio()));
}

TEST(RGBA, HexTakesTheLowTwentyFourBits) {
    // Channels are byte / 255, so 0xFF gives 1 and 0x80 gives 128 / 255; alpha defaults to 1 when
    // not given.
    EXPECT_EQ(RGBA::hex(0xFF8000, 0.5f), (RGBA{1.0f, 128 / 255.0f, 0.0f, 0.5f}));
    // Only the low 24 bits count, so the top byte 0xAB is dropped and the result is opaque black.
    EXPECT_EQ(RGBA::hex(0xAB000000), (RGBA{0, 0, 0, 1}));
    EXPECT_EQ(RGBA::hex(0x2B6DCB).withAlpha(0.25f), RGBA::hex(0x2B6DCB, 0.25f));
}

// Each set mixes duplicates with near-duplicates, so its size shows equal values collapse and
// unequal ones stay apart: 1280 × 720 differs from 720 × 1280, colours differing only in alpha
// differ, and zoom 2, zoom 3, auto and window make 4 lenses.
TEST(Hashing, EqualValuesLandInOneBucket) {
    const std::unordered_set<DisplayID> ids{"a", DisplayID(std::string("a")), "b"};
    EXPECT_EQ(ids.size(), 2u);
    const std::unordered_set<PixelSize> sizes{PixelSize::p720, {1280, 720}, {720, 1280}};
    EXPECT_EQ(sizes.size(), 2u);
    const std::unordered_set<RGBA> colors{RGBA::hex(0x102030), RGBA::hex(0x102030),
                                          RGBA::hex(0x102030, 0.5f)};
    EXPECT_EQ(colors.size(), 2u);
    const std::unordered_set<LensSetting> lenses{lens::Zoom{2}, lens::Zoom{2}, lens::Zoom{3},
                                                 lens::Auto{}, lens::Auto{}, lens::Window{}};
    EXPECT_EQ(lenses.size(), 4u);
}

// Values are equal only with the same alternative and equal payloads; the same payload "a" under
// Click and Key still differs.
TEST(Variants, CompareByCaseAndPayload) {
    EXPECT_EQ((UserIntent{intent::SetShared{"a", true}}), (UserIntent{intent::SetShared{"a", true}}));
    EXPECT_NE((UserIntent{intent::SetShared{"a", true}}), (UserIntent{intent::SetShared{"a", false}}));
    EXPECT_NE((UserIntent{intent::SetShared{"a", true}}), (UserIntent{intent::SetBlank{"a", true}}));
    EXPECT_NE(UserIntent{intent::SetLens{lens::Zoom{2}}}, UserIntent{intent::SetLens{lens::Zoom{3}}});
    EXPECT_EQ(UserIntent{intent::Quit{}}, UserIntent{intent::Quit{}});
    EXPECT_NE(UserIntent{intent::GoLive{}}, UserIntent{intent::GoToSlate{}});
    EXPECT_NE(ActivitySignal{activity::Click{"a"}}, ActivitySignal{activity::Key{"a"}});
    EXPECT_NE(ActivitySignal{(activity::FrontWindow{"a", std::nullopt})},
              ActivitySignal{(activity::FrontWindow{"a", Rect{0, 0, 1, 1}})});
}

TEST(StageSnapshot, EmptyIsOnTheSlateWithNothingShared) {
    const StageSnapshot empty = StageSnapshot::empty();
    EXPECT_EQ(empty.air, AirState::slate);
    EXPECT_EQ(empty.layout, LayoutKind::spotlight);
    EXPECT_EQ(empty.follow, FollowKind::actions);
    EXPECT_EQ(empty.lens, LensSetting{lens::Auto{}});
    EXPECT_EQ(empty.canvas, PixelSize::p1080);
    EXPECT_TRUE(empty.isDeskLiftOn);
    EXPECT_FALSE(empty.isLensActive || empty.isSpotlightLocked);
    EXPECT_TRUE(empty.tiles.empty());
    EXPECT_EQ(empty.spotlight, std::nullopt);
    EXPECT_EQ(empty.spotlightTile(), std::nullopt);
}

TEST(StageSnapshot, SpotlightTileIsTheFirstTileOfTheSpotlitDisplay) {
    StageSnapshot snapshot;
    DisplayTile first{.id = "b", .number = 2};
    // Two tiles share id "b"; spotlightTile must return the earlier one, number 2.
    DisplayTile duplicate{.id = "b", .number = 3};
    snapshot.tiles = {DisplayTile{.id = "a", .number = 1}, first, duplicate};

    snapshot.spotlight = DisplayID("b");
    EXPECT_EQ(snapshot.spotlightTile(), first);
    // An id with no matching tile yields none.
    snapshot.spotlight = DisplayID("gone");
    EXPECT_EQ(snapshot.spotlightTile(), std::nullopt);
}

TEST(Printers, SpellCasesAndPayloads) {
    // Cases print in their raw-value spelling, payloads in parentheses separated by commas, and
    // payload-free cases bare.
    EXPECT_EQ(printed(UserIntent{intent::SetShared{"d1", true}}), "setShared(d1, true)");
    EXPECT_EQ(printed(UserIntent{intent::SetLens{lens::Zoom{2.5}}}), "setLens(zoom(2.5))");
    EXPECT_EQ(printed(UserIntent{intent::SetRoute{SinkKind::virtualDisplay, false}}),
              "setRoute(virtualDisplay, false)");
    EXPECT_EQ(printed(UserIntent{intent::ToggleHUD{}}), "toggleHUD");
    // An absent optional prints as none, and a Rect as origin then width x height.
    EXPECT_EQ(printed(ActivitySignal{activity::FrontWindow{std::nullopt, Rect{1, 2, 3, 4}}}),
              "frontWindow(none, Rect(1, 2, 3 x 4))");
    EXPECT_EQ(printed(LayoutKind::inset), "inset");
}

}  // namespace
}  // namespace zoriva
