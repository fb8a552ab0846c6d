/*
 * Tests Chrome, which turns tiles, labels, standIn panels, ghosts and slates into Draw records on
 * chrome.draws, sized by a unit that follows the canvas height. Each case builds a Chrome over a
 * FakeText cache and calls one drawing method. It then compares seen(chrome.draws) with Seen
 * entries, each holding a kind or string, a rectangle and an opacity, worked out by hand from the
 * fake font. Some tests also inspect single draws' QuadUniforms or the fake's log of rasterised
 * strings and styles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ChromeTestSupport.hpp"
#include "FakeText.hpp"
#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/render/Chrome.hpp"

// Expected positions are worked out by hand from the fake font: every
// character is half the font size wide, ascent 0.8, descent 0.2 and cap
// height 0.7 of the size, and a mask pads by ceil(0.12 size) + 2.

namespace zoriva {
namespace {

using testing::FakeText;
using testing::Seen;
using testing::seen;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Vec4 = QuadUniforms::Vec4;

// At this size the unit is 1, so most expected numbers below are the unit-1 sizes themselves.
constexpr PixelSize hd{1920, 1080};

// Colours become Vec4 so they compare directly with the colour fields of QuadUniforms.
Vec4 vec(const RGBA& c) { return {c.r, c.g, c.b, c.a}; }

// Only destination and opacity are set; frame, label, shadow and source keep their defaults.
RenderTile tileAt(Rect dst, float opacity = 1) {
    RenderTile tile;
    tile.dstRect = dst;
    tile.opacity = opacity;
    return tile;
}

// Every label here is coloured identity(2), which later tests expect as the chip border and the
// ghost outline.
RenderLabel labelOf(std::int64_t number, std::optional<std::string> text,
                    RenderLabel::Corner corner = RenderLabel::Corner::topLeft, float opacity = 1) {
    return {number, std::move(text), ZRPalette::identity(2), opacity, corner};
}

// The unit is canvas height over 1080, whatever the width: 1080 gives 1, 2160 gives 2 and 720
// gives 2/3.
TEST(Chrome, UnitFollowsTheCanvasHeight) {
    FakeText text;
    EXPECT_EQ(Chrome(hd, text.cache).unit, 1);
    EXPECT_EQ(Chrome(PixelSize::p2160, text.cache).unit, 2);
    EXPECT_EQ(Chrome(PixelSize{1280, 720}, text.cache).unit, 720.0 / 1080);
}

TEST(Chrome, BaseUniformsLeaveRoomForTheAntialiasingRamp) {
    FakeText text;
    const Chrome chrome(PixelSize{2000, 1000}, text.cache);
    QuadUniforms expected;
    // The quad is the shape grown by one pixel on each side: 10.5 - 1 = 9.5 and 100 + 2 = 102.
    expected.quad = {9.5f, 19, 102, 52};
    expected.shape = {10.5f, 20, 100, 50};
    // The canvas size is followed by its reciprocals.
    expected.canvas = {2000, 1000, 1.0f / 2000, 1.0f / 1000};
    // The radius and opacity arguments land in the first two misc slots.
    expected.misc = {8, 0.5f, 0, 0};
    EXPECT_EQ(chrome.baseUniforms({10.5, 20, 100, 50}, 8, 0.5), expected);
}

// grow is the expected growth of the quad on each side; frameWidth and hairWidth are the expected
// last two misc2 values.
struct EdgeCase {
    const char* name;
    std::int64_t canvasHeight;
    std::optional<RGBA> outline;
    std::optional<RGBA> frame;
    bool hairline;
    float grow, frameWidth, hairWidth;
};

class ChromeTileEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ChromeTileEdge, AddsFrameAndHairlineAndGrowsTheQuadForThem) {
    const EdgeCase& c = GetParam();
    FakeText text;
    const Chrome chrome({1920, c.canvasHeight}, text.cache, {}, c.outline);
    RenderTile tile = tileAt({100, 50, 400, 300});
    tile.frameColor = c.frame;
    // The base uniforms carry radius 0 and opacity 1, so only withTileEdge changes the quad and
    // misc2.
    const auto u = chrome.withTileEdge(chrome.baseUniforms(tile.dstRect, 0, 1), tile, c.hairline);
    EXPECT_EQ(u.quad, (Vec4{100 - c.grow, 50 - c.grow, 400 + 2 * c.grow, 300 + 2 * c.grow}));
    EXPECT_EQ(u.misc2, (Vec4{0, 0, c.frameWidth, c.hairWidth}));
    // An edge of width zero leaves its colour all zero.
    EXPECT_EQ(u.frameColor, c.frameWidth > 0 ? vec(*c.frame) : Vec4{});
    EXPECT_EQ(u.hairColor, c.hairWidth > 0 ? vec(*c.outline) : Vec4{});
}

// White at 30% alpha, so a hairline in this colour is drawn.
const RGBA outline = RGBA::hex(0xFFFFFF, 0.3f);
const RGBA frame = ZRPalette::identity(0);

// The quad grows by 1 plus the hairline width, never by the frame. The frame is 4 and the hairline
// 1 per unit, with floors of 2 and 1, so unit 0.4 still gives 2 and 1. A fully transparent colour,
// or hairline set false, drops that edge, while a half-transparent frame still draws.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromeTileEdge,
    ::testing::Values(EdgeCase{"Bare", 1080, std::nullopt, std::nullopt, true, 1, 0, 0},
                      EdgeCase{"Hairline", 1080, outline, std::nullopt, true, 2, 0, 0 + 1},
                      EdgeCase{"HairlineNotAsked", 1080, outline, std::nullopt, false, 1, 0, 0},
                      EdgeCase{"ClearOutline", 1080, RGBA::hex(0xFFFFFF, 0), std::nullopt, true, 1, 0, 0},
                      EdgeCase{"Frame", 1080, std::nullopt, frame.withAlpha(0.5f), true, 1, 4, 0},
                      EdgeCase{"ClearFrame", 1080, std::nullopt, frame.withAlpha(0), true, 1, 0, 0},
                      EdgeCase{"BothAtUnit2", 2160, outline, frame, true, 3, 8, 2},
                      EdgeCase{"BothAtHalfUnit", 540, outline, frame, true, 2, 2, 1},
                      EdgeCase{"BothBelowHalfUnit", 432, outline, frame, true, 2, 2, 1}),
    [](const auto& info) { return info.param.name; });

// strength is the expected opacity of each shadow draw, and cast the rectangle in its shape.
// radius and sigma are the expected misc[0] and misc2[0], and bands the rectangles actually drawn.
struct ShadowCase {
    const char* name;
    std::int64_t canvasHeight;
    RenderTile tile;
    float strength;
    Rect cast;  // the shadow's rectangle
    float radius, sigma;
    std::vector<Rect> bands;
};

RenderTile shadowed(Rect dst, float opacity, float alpha, float radius = 12) {
    RenderTile tile = tileAt(dst, opacity);
    // The shadow alpha multiplies the tile opacity: 0.5 x 0.6 gives strength 0.3. Alpha above 1
    // counts as 1, so 0.5 x 3 gives 0.5.
    tile.shadowAlpha = alpha;
    tile.cornerRadius = radius;
    return tile;
}

RenderTile ghostOf(RenderTile tile) {
    // With a ghost source, even an opaque tile gets one full band instead of four.
    tile.source = tileSource::Ghost{};
    return tile;
}

class ChromeShadow : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(ChromeShadow, DrawsOnlyTheBandsTheTileLeavesVisible) {
    const ShadowCase& c = GetParam();
    FakeText text;
    Chrome chrome({1920, c.canvasHeight}, text.cache);
    chrome.shadow(c.tile);
    std::vector<Seen> expected;
    // Worked case: tile (200, 200, 400, 300) is cast 10 down to y 210 and grown by 54 = 3 sigma,
    // giving 146, 156, 508 x 408. An opaque tile cuts a hole inset by radius + 1 = 13, x 213 to
    // 587 and y 213 to 487, leaving top, bottom, left and right bands. A tile that is not opaque
    // gets the whole area as one band.
    for (const Rect& band : c.bands) expected.push_back({"shadow", band, c.strength});
    EXPECT_THAT(seen(chrome.draws), ElementsAreArray(expected));
    // With fractional edges and radius 0, tile x 200.5 to 600.5 makes the area 146 to 655
    // (outwards from 146.5 and 654.5) and the hole 202 to 599 (inwards from 201.5 and 599.5). At
    // the canvas corner both are clipped first, so only the bands below and to the right of the
    // hole remain.
    for (const Draw& draw : chrome.draws) {
        EXPECT_EQ(draw.uniforms.shape, (Vec4{float(c.cast.x), float(c.cast.y), float(c.cast.width),
                                             float(c.cast.height)}));
        // The radius is clamped to half the tile's short side: 500 on a 400 x 300 tile becomes
        // 150.
        EXPECT_EQ(draw.uniforms.misc[0], c.radius);
        // Sigma is 18 per unit: 36 at 2160, where the growth doubles to 108.
        EXPECT_EQ(draw.uniforms.misc2[0], c.sigma);
        // Every band is opaque black; its strength is carried by the draw's opacity.
        EXPECT_EQ(draw.uniforms.color, (Vec4{0, 0, 0, 1}));
    }
}

// A 400 x 300 tile at (200, 200): cast 10 down, sigma 18, grown by 54.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromeShadow,
    ::testing::Values(
        ShadowCase{"HalfOpaqueTileIsOneBand", 1080, shadowed({200, 200, 400, 300}, 0.5f, 0.6f), 0.3f,
                   {200, 210, 400, 300}, 12, 18, {{146, 156, 508, 408}}},
        ShadowCase{"OpaqueTileLeavesFourBands", 1080, shadowed({200, 200, 400, 300}, 1, 0.6f), 0.6f,
                   {200, 210, 400, 300}, 12, 18,
                   {{146, 156, 508, 57}, {146, 487, 508, 77}, {146, 213, 67, 274}, {587, 213, 67, 274}}},
        ShadowCase{"OpaqueGhostIsOneBand", 1080, ghostOf(shadowed({200, 200, 400, 300}, 1, 1)), 1,
                   {200, 210, 400, 300}, 12, 18, {{146, 156, 508, 408}}},
        ShadowCase{"StrengthCappedAtOne", 1080, shadowed({200, 200, 400, 300}, 0.5f, 3), 0.5f,
                   {200, 210, 400, 300}, 12, 18, {{146, 156, 508, 408}}},
        ShadowCase{"NoAlphaNoShadow", 1080, shadowed({200, 200, 400, 300}, 1, 0), 0, {}, 0, 0, {}},
        ShadowCase{"InvisibleTile", 1080, shadowed({200, 200, 400, 300}, 0.002f, 1), 0, {}, 0, 0, {}},
        ShadowCase{"BarelyVisibleTile", 1080, shadowed({200, 200, 400, 300}, 0.0021f, 1), 0.0021f,
                   {200, 210, 400, 300}, 12, 18, {{146, 156, 508, 408}}},
        // Clipped to the canvas; the hole is clipped too, leaving two bands.
        ShadowCase{"AtTheCanvasCorner", 1080, shadowed({-100, -100, 300, 200}, 1, 1, 0), 1,
                   {-100, -90, 300, 200}, 0, 18, {{0, 99, 254, 65}, {199, 0, 55, 99}}},
        ShadowCase{"OffTheCanvas", 1080, shadowed({-1000, 200, 300, 200}, 1, 1), 0, {}, 0, 0, {}},
        // Fractional edges: the area rounds outwards, the hole inwards.
        ShadowCase{"FractionalTile", 1080, shadowed({200.5, 200.25, 400, 300}, 1, 1, 0), 1,
                   {200.5, 210.25, 400, 300}, 0, 18,
                   {{146, 156, 509, 46}, {146, 499, 509, 66}, {146, 202, 56, 297}, {599, 202, 56, 297}}},
        ShadowCase{"RadiusClampedToHalfTheShortSide", 1080, shadowed({200, 200, 400, 300}, 0.5f, 1, 500),
                   0.5f, {200, 210, 400, 300}, 150, 18, {{146, 156, 508, 408}}},
        // Unit 2: cast 20 down, sigma 36, grown by 108.
        ShadowCase{"ScalesWithUnit", 2160, shadowed({400, 400, 800, 600}, 0.5f, 1), 0.5f,
                   {400, 420, 800, 600}, 12, 36, {{292, 312, 1016, 816}}}),
    [](const auto& info) { return info.param.name; });

// An empty expectation means the tile is too narrow for any chip.
struct MetricsCase {
    std::int64_t canvasHeight;
    double tileWidth;
    std::optional<Chrome::ChipMetrics> expected;
};

// Tiles narrower than 80 units get no chip, those below 160 a compact chip, and those from 160 up
// a full one whose last field is true. At unit 2 every size doubles. At unit 0.5 sizes halve, with
// 3.5 rounding up to 4 and the border field held at its 2-pixel minimum.
TEST(Chrome, ChipMetricsFollowTheTileWidthAndUnit) {
    const Chrome::ChipMetrics compact{28, 7, 2, 17, 10, 8, false};
    const Chrome::ChipMetrics full{36, 9, 3, 22, 16, 10, true};
    const MetricsCase cases[] = {
        {1080, 79, std::nullopt},
        {1080, 79.9, std::nullopt},
        {1080, 80, compact},
        {1080, 159.9, compact},
        {1080, 160, full},
        {2160, 159, std::nullopt},
        {2160, 160, Chrome::ChipMetrics{56, 14, 4, 34, 20, 16, false}},
        {2160, 320, Chrome::ChipMetrics{72, 18, 6, 44, 32, 20, true}},
        // Half unit: 3.5 rounds up, the border keeps its 2-pixel minimum.
        {540, 40, Chrome::ChipMetrics{14, 4, 2, 9, 5, 4, false}},
        {540, 80, Chrome::ChipMetrics{18, 5, 2, 11, 8, 5, true}},
    };
    FakeText text;
    for (const MetricsCase& c : cases) {
        const Chrome chrome({1920, c.canvasHeight}, text.cache);
        EXPECT_EQ(chrome.chipMetrics(c.tileWidth), c.expected)
            << "height " << c.canvasHeight << ", width " << c.tileWidth;
    }
}

// tile is the tile's rectangle and tileOpacity its opacity, which multiplies the label's own.
struct LabelCase {
    const char* name;
    Rect tile;
    RenderLabel label;
    float tileOpacity;
    std::vector<Seen> expected;
};

class ChromeLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ChromeLabel, PlacesTheChipNumberAndName) {
    // The other corners inset the chip 16 from that corner and round to whole pixels. On the tile
    // at (100.4, 50.6), the top-right chip x is 500.4 - 16 - 36 = 448.4, drawn at 448, and the
    // bottom y is 350.6 - 52 = 298.6, drawn at 299. A product of label and tile opacity of 0.002
    // draws nothing; 0.5 x 0.5 gives 0.25, with the name at 0.85 of that.
    const LabelCase& c = GetParam();
    FakeText text;
    Chrome chrome(hd, text.cache);
    // The full chip's inset of 16 puts it at 116. Its width is the 36-pixel number part + 10 +
    // name width + 12, so "Desk", 40 wide, gives 98. Text rectangles are masks padded by 5 at 20
    // and 22 px, so the name, at pen 116 + 36 + 10 = 162, shows at 157 and 50 wide.
    chrome.label(c.label, c.tile, c.tileOpacity);
    // The name is shortened to fit: 262 pixels keep 25 letters and the ellipsis, 260 wide, in a
    // chip 36 + 10 + 260 + 12 = 318 wide. A name that would keep only one character, or an empty
    // one, is dropped, leaving the chip as wide as the number part.
    EXPECT_THAT(seen(chrome.draws), ElementsAreArray(c.expected));
}

// 49 characters, more than fit in the 262 pixels a 400-wide tile leaves for the name.
const std::string alphabet49 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw";

// Full chip at unit 1: number "2" (22 px) is 11 wide, so the number part is
// the 36-pixel chip height; the name (20 px) is 10 per character.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromeLabel,
    ::testing::Values(
        LabelCase{"FullChipWithName", {100, 100, 400, 300}, labelOf(2, "Desk"), 1,
                  {{"shape", {116, 116, 98, 36}, 1},
                   {"2", {124, 119, 21, 33}, 1},
                   {"Desk", {157, 120, 50, 30}, 0.85f}}},
        LabelCase{"NarrowTileHasCompactChipWithoutName", {100, 100, 150, 300}, labelOf(2, "Desk"), 1,
                  // Compact: 28 high, inset 10; "2" at 17 px is 8.5 wide.
                  {{"shape", {110, 110, 28, 28}, 1}, {"2", {115, 111, 19, 28}, 1}}},
        LabelCase{"WideEnoughForTheName", {100, 100, 160, 300}, labelOf(2, "Desk"), 1,
                  {{"shape", {116, 116, 98, 36}, 1},
                   {"2", {124, 119, 21, 33}, 1},
                   {"Desk", {157, 120, 50, 30}, 0.85f}}},
        LabelCase{"TooNarrowForAnyChip", {100, 100, 79, 300}, labelOf(2, "Desk"), 1, {}},
        // Room for the name: min(400 - 32, 320) - 36 - 10 - 12 = 262, so 25
        // characters and the ellipsis.
        LabelCase{"LongNameShortenedToFit", {100, 100, 400, 300}, labelOf(2, alphabet49), 1,
                  {{"shape", {116, 116, 318, 36}, 1},
                   {"2", {124, 119, 21, 33}, 1},
                   {"ABCDEFGHIJKLMNOPQRSTUVWXY\u2026", {157, 120, 270, 30}, 0.85f}}},
        // "123456" is 66 wide, the number part 86; 20 pixels are left for the
        // name, which would keep a single character.
        LabelCase{"NameThatCannotKeepTwoCharactersIsLeftOut", {100, 100, 160, 300},
                  labelOf(123456, "Desk"), 1,
                  {{"shape", {116, 116, 86, 36}, 1}, {"123456", {121, 119, 76, 33}, 1}}},
        LabelCase{"EmptyNameIsLeftOut", {100, 100, 400, 300}, labelOf(2, ""), 1,
                  {{"shape", {116, 116, 36, 36}, 1}, {"2", {124, 119, 21, 33}, 1}}},
        LabelCase{"TopRightOnFractionalTile", {100.4, 50.6, 400, 300},
                  labelOf(2, std::nullopt, RenderLabel::Corner::topRight), 1,
                  {{"shape", {448, 67, 36, 36}, 1}, {"2", {456, 70, 21, 33}, 1}}},
        LabelCase{"BottomLeftOnFractionalTile", {100.4, 50.6, 400, 300},
                  labelOf(2, std::nullopt, RenderLabel::Corner::bottomLeft), 1,
                  {{"shape", {116, 299, 36, 36}, 1}, {"2", {124, 302, 21, 33}, 1}}},
        LabelCase{"BottomRightOnFractionalTile", {100.4, 50.6, 400, 300},
                  labelOf(2, std::nullopt, RenderLabel::Corner::bottomRight), 1,
                  {{"shape", {448, 299, 36, 36}, 1}, {"2", {456, 302, 21, 33}, 1}}},
        // Needs chip height + inset + 4 = 56 pixels of height.
        LabelCase{"TileTooShort", {100, 100, 400, 55}, labelOf(2, "Desk"), 1, {}},
        LabelCase{"TileJustTallEnough", {100, 100, 400, 56}, labelOf(2, std::nullopt), 1,
                  {{"shape", {116, 116, 36, 36}, 1}, {"2", {124, 119, 21, 33}, 1}}},
        LabelCase{"Invisible", {100, 100, 400, 300}, labelOf(2, "Desk", RenderLabel::Corner::topLeft, 0.5f),
                  0.004f, {}},
        LabelCase{"FadedByLabelAndTile", {100, 100, 400, 300},
                  labelOf(2, "Desk", RenderLabel::Corner::topLeft, 0.5f), 0.5f,
                  {{"shape", {116, 116, 98, 36}, 0.25f},
                   {"2", {124, 119, 21, 33}, 0.25f},
                   {"Desk", {157, 120, 50, 30}, 0.2125f}}}),
    [](const auto& info) { return info.param.name; });

// At unit 2 the chip is filled with the stage colour and bordered with the label colour. Its last
// misc slot holds 6, the third ChipMetrics value at that unit. The number draw that follows is
// text in the stage ink.
TEST(Chrome, LabelChipIsFilledWithTheStageAndBorderedInTheLabelColour) {
    FakeText text;
    Chrome chrome(PixelSize::p2160, text.cache);
    chrome.label(labelOf(1, std::nullopt), {0, 0, 800, 600}, 1);
    ASSERT_FALSE(chrome.draws.empty());
    const QuadUniforms& chip = chrome.draws.front().uniforms;
    EXPECT_EQ(chip.color, vec(ZRPalette::stage));
    EXPECT_EQ(chip.color2, vec(ZRPalette::identity(2)));
    EXPECT_EQ(chip.misc, (Vec4{18, 1, draw::shapeSolid, 6}));
    const QuadUniforms& number = chrome.draws.at(1).uniforms;
    EXPECT_TRUE(std::holds_alternative<draw::Text>(chrome.draws.at(1).kind));
    EXPECT_EQ(number.color, vec(ZRPalette::stageInk));
    // Text draws use one rectangle for quad and shape, unlike shapes, whose quad is grown.
    EXPECT_EQ(number.quad, number.shape);
}

TEST(Chrome, CentredTextPutsTheCapHeightOnThePoint) {
    FakeText text;
    Chrome chrome(hd, text.cache);
    TextCache::Entry entry;
    entry.width = 21;
    entry.height = 33;
    entry.originX = 5;
    entry.baseline = 23;
    entry.advance = 11;
    entry.capHeight = 15.4;
    // (134, 134) is the centre of the full chip at 116 with height 36; 0.7 becomes the opacity in
    // misc[1].
    chrome.centred(entry, {134, 134}, ZRPalette::stageInkMuted, 0.7);
    ASSERT_EQ(chrome.draws.size(), 1u);
    const QuadUniforms& u = chrome.draws[0].uniforms;
    // x = round(134 - 5.5 - 5); y = round(round(134 + 7.7) - 23).
    EXPECT_EQ(u.quad, (Vec4{124, 119, 21, 33}));
    EXPECT_EQ(u.shape, u.quad);
    EXPECT_EQ(u.color, vec(ZRPalette::stageInkMuted));
    EXPECT_FLOAT_EQ(u.misc[1], 0.7f);
}

// In these cases, hatched adds a pill behind the word, and truncatable lets the word be shortened
// with an ellipsis; otherwise a word that does not fit is dropped.
struct StandInCase {
    const char* name;
    RenderTile tile;
    bool hatched;
    std::string word;
    bool truncatable;
    std::vector<Seen> expected;
};

// A label without a name in the given corner, so the chip's size decides how much height the word
// must clear.
RenderTile labelled(Rect dst, RenderLabel::Corner corner) {
    RenderTile tile = tileAt(dst);
    tile.label = labelOf(1, std::nullopt, corner);
    return tile;
}

class ChromeStandIn : public ::testing::TestWithParam<StandInCase> {};

TEST_P(ChromeStandIn, DrawsThePanelAndTheWordWhereItFits) {
    const StandInCase& c = GetParam();
    FakeText text;
    Chrome chrome(hd, text.cache);
    // The word is centred. "Asleep" is 66 wide and its mask 76 with pad 5, so on a tile centred at
    // (300, 250) it sits at 262, and the pill, 94 x 44, at 253, 228. A 150-wide tile leaves 102,
    // so 16 letters become 8 and the ellipsis, 99 wide. A 100-wide tile leaves 52, too little for
    // "Hidden", which may not be shortened.
    chrome.standIn(c.tile, c.hatched, c.word, c.truncatable);
    // Only a label on the top edge crowds the word: a 100-high tile then loses it, while a bottom
    // label or none keeps it centred.
    EXPECT_THAT(seen(chrome.draws), ElementsAreArray(c.expected));
}

// The word is 22 px, 11 per character; the pill is 28 wider than the word
// and 44 high; available width = tile width - 48.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromeStandIn,
    ::testing::Values(
        StandInCase{"Placeholder", tileAt({100, 100, 400, 300}), false, "Asleep", true,
                    {{"shape", {100, 100, 400, 300}, 1}, {"Asleep", {262, 235, 76, 33}, 1}}},
        StandInCase{"BlankedWithPill", tileAt({100, 100, 400, 300}, 0.5f), true, "Hidden", false,
                    {{"shape", {100, 100, 400, 300}, 0.5f},
                     {"shape", {253, 228, 94, 44}, 0.5f},
                     {"Hidden", {262, 235, 76, 33}, 0.5f}}},
        StandInCase{"PlaceholderShortened", tileAt({100, 100, 150, 300}), false, "abcdefghijklmnop", true,
                    {{"shape", {100, 100, 150, 300}, 1}, {"abcdefgh\u2026", {121, 235, 109, 33}, 1}}},
        StandInCase{"BlankWordNeverShortened", tileAt({100, 100, 100, 300}), true, "Hidden", false,
                    {{"shape", {100, 100, 100, 300}, 1}}},
        StandInCase{"UnlabelledShortTileKeepsTheWord", tileAt({0, 0, 400, 100}), false, "Asleep", true,
                    {{"shape", {0, 0, 400, 100}, 1}, {"Asleep", {162, 35, 76, 33}, 1}}},
        // A full label on top needs 8 + 16 + 36 = 60 pixels above the pill.
        StandInCase{"LabelAboveCrowdsThePill", labelled({0, 0, 400, 100}, RenderLabel::Corner::topRight),
                    false, "Asleep", true, {{"shape", {0, 0, 400, 100}, 1}}},
        StandInCase{"LabelBelowLeavesRoom", labelled({0, 0, 400, 200}, RenderLabel::Corner::bottomLeft),
                    false, "Asleep", true,
                    {{"shape", {0, 0, 400, 200}, 1}, {"Asleep", {162, 85, 76, 33}, 1}}},
        // A compact label needs 8 + 10 + 28 = 46: the pill at 63 clears it.
        StandInCase{"CompactLabelAbove", labelled({0, 0, 150, 170}, RenderLabel::Corner::topLeft), false,
                    "Off", true, {{"shape", {0, 0, 150, 170}, 1}, {"Off", {54, 70, 43, 33}, 1}}}),
    [](const auto& info) { return info.param.name; });

// The hatched panel fills with stageRaised and hatches in stageLine, with 24 and 2 as its first
// two misc2 values at unit 1.
TEST(Chrome, BlankedPanelIsHatched) {
    FakeText text;
    Chrome chrome(hd, text.cache);
    chrome.standIn(tileAt({100, 100, 400, 300}), true, "Hidden", false);
    ASSERT_FALSE(chrome.draws.empty());
    const QuadUniforms& panel = chrome.draws[0].uniforms;
    EXPECT_EQ(panel.color, vec(ZRPalette::stageRaised));
    EXPECT_EQ(panel.color2, vec(ZRPalette::stageLine));
    EXPECT_EQ(panel.misc[2], draw::shapeHatch);
    EXPECT_EQ(panel.misc2[0], 24);
    EXPECT_EQ(panel.misc2[1], 2);
}

// An unavailable tile is one solid stageRaised panel with the tile's radius and opacity in misc
// and the 4-pixel frame and 1-pixel hairline in misc2. Its quad grows by 1 + 1 = 2 on each side:
// 10 - 2 = 8 and 300 + 4 = 304.
TEST(Chrome, UnavailablePanelCarriesTheTileEdge) {
    FakeText text;
    Chrome chrome(hd, text.cache, {}, RGBA::hex(0xFFFFFF, 0.2f));
    RenderTile tile = tileAt({10, 20, 300, 200}, 0.75f);
    tile.cornerRadius = 6;
    tile.frameColor = ZRPalette::identity(1);
    chrome.unavailable(tile);
    ASSERT_EQ(chrome.draws.size(), 1u);
    const QuadUniforms& u = chrome.draws[0].uniforms;
    EXPECT_EQ(u.color, vec(ZRPalette::stageRaised));
    EXPECT_EQ(u.misc, (Vec4{6, 0.75f, draw::shapeSolid, 0}));
    EXPECT_EQ(u.misc2, (Vec4{0, 0, 4, 1}));
    EXPECT_EQ(u.quad, (Vec4{8, 18, 304, 204}));
}

// outline is the colour expected in the panel's border, at 0.7 alpha.
struct GhostCase {
    const char* name;
    RenderTile tile;
    RGBA outline;
    std::vector<Seen> expected;
};

// A tile with a ghost source and the given label, frame colour and opacity.
RenderTile ghostTile(Rect dst, std::optional<RenderLabel> label, std::optional<RGBA> frameColor,
                     float opacity = 1) {
    RenderTile tile = ghostOf(tileAt(dst, opacity));
    tile.label = std::move(label);
    tile.frameColor = frameColor;
    return tile;
}

class ChromeGhost : public ::testing::TestWithParam<GhostCase> {};

// The outline comes from the label colour, else the frame colour, else muted ink. The panel's last
// misc value is 2, and the number chip, when drawn, shares its border colour.
TEST_P(ChromeGhost, DrawsAFaintPanelInTheOutlineColourWithItsNumber) {
    const GhostCase& c = GetParam();
    FakeText text;
    Chrome chrome(hd, text.cache);
    // The compact chip is centred in the tile: centre (300, 250) puts it at (286, 236). It is
    // drawn at tile height 48 but not at 47, and not on a 79-wide tile. Its opacity is tile 0.8 x
    // label 0.5 = 0.4, and the number's is 0.4 x 0.85 = 0.34.
    chrome.ghost(c.tile);
    EXPECT_THAT(seen(chrome.draws), ElementsAreArray(c.expected));
    ASSERT_FALSE(chrome.draws.empty());
    const QuadUniforms& panel = chrome.draws[0].uniforms;
    EXPECT_EQ(panel.color, vec(ZRPalette::stageRaised.withAlpha(0.85f)));
    EXPECT_EQ(panel.color2, vec(c.outline.withAlpha(0.7f)));
    EXPECT_EQ(panel.misc[3], 2);
    if (chrome.draws.size() > 1) {
        EXPECT_EQ(chrome.draws[1].uniforms.color2, panel.color2);
    }
}

// The number is 17 px ("3" is 8.5 wide): the chip is 28 x 28, centred.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromeGhost,
    ::testing::Values(
        GhostCase{"LabelledShowsTheNumberChip",
                  ghostTile({100, 100, 400, 300}, labelOf(3, "Desk", RenderLabel::Corner::topLeft, 0.5f),
                            ZRPalette::identity(0), 0.8f),
                  ZRPalette::identity(2),
                  {{"shape", {100, 100, 400, 300}, 0.8f},
                   {"shape", {286, 236, 28, 28}, 0.4f},
                   {"3", {291, 237, 19, 28}, 0.34f}}},
        GhostCase{"FrameColourWithoutLabel", ghostTile({100, 100, 400, 300}, std::nullopt, ZRPalette::identity(1)),
                  ZRPalette::identity(1), {{"shape", {100, 100, 400, 300}, 1}}},
        GhostCase{"MutedInkWithNeither", ghostTile({100, 100, 400, 300}, std::nullopt, std::nullopt),
                  ZRPalette::stageInkMuted, {{"shape", {100, 100, 400, 300}, 1}}},
        // The chip needs 10 pixels clear on every side: 48 x 48 at least.
        GhostCase{"TooShortForTheChip", ghostTile({100, 100, 400, 47}, labelOf(3, std::nullopt), std::nullopt),
                  ZRPalette::identity(2), {{"shape", {100, 100, 400, 47}, 1}}},
        GhostCase{"JustTallEnough", ghostTile({100, 100, 400, 48}, labelOf(3, std::nullopt), std::nullopt),
                  ZRPalette::identity(2),
                  {{"shape", {100, 100, 400, 48}, 1},
                   {"shape", {286, 110, 28, 28}, 1},
                   {"3", {291, 111, 19, 28}, 0.85f}}},
        GhostCase{"TooNarrowForTheChip", ghostTile({100, 100, 79, 300}, labelOf(3, std::nullopt), std::nullopt),
                  ZRPalette::identity(2), {{"shape", {100, 100, 79, 300}, 1}}}),
    [](const auto& info) { return info.param.name; });

// rasterised lists every string the fake cache was asked to rasterise, in order.
struct SlateCase {
    const char* name;
    RenderSlate slate;
    std::vector<std::string> rasterised;
};

class ChromeSlate : public ::testing::TestWithParam<SlateCase> {};

// The slate draws one full-canvas stageRaised background, then one draw per rasterised string.
TEST_P(ChromeSlate, ShowsTheBrandAndTheStatusLine) {
    const SlateCase& c = GetParam();
    FakeText text;
    Chrome chrome(hd, text.cache);
    chrome.slate(c.slate);
    EXPECT_EQ(text.log->rasterised, c.rasterised);
    ASSERT_EQ(chrome.draws.size(), c.rasterised.size() + 1);
    EXPECT_EQ(seen(chrome.draws)[0], (Seen{"shape", {0, 0, 1920, 1080}, 1}));
    EXPECT_EQ(chrome.draws[0].uniforms.color, vec(ZRPalette::stageRaised));
}

// A Ready code is trimmed of spaces and line breaks. A code that trims to nothing, or no code at
// all, leaves just "Ready" without the separator; Paused and Panic show their own lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChromeSlate,
    ::testing::Values(
        SlateCase{"ReadyWithCode", slate::Ready{"  AB12 "}, {"Zoriva", "Ready  \u00B7  ", "AB12"}},
        SlateCase{"ReadyWithCodeOnItsOwnLines", slate::Ready{"\nAB12\r\n"},
                  {"Zoriva", "Ready  \u00B7  ", "AB12"}},
        SlateCase{"ReadyWithBlankCode", slate::Ready{"   "}, {"Zoriva", "Ready"}},
        SlateCase{"ReadyWithoutCode", slate::Ready{}, {"Zoriva", "Ready"}},
        SlateCase{"Paused", slate::Paused{}, {"Zoriva", "Paused"}},
        SlateCase{"Panic", slate::Panic{}, {"Zoriva", "Back in a moment"}}),
    [](const auto& info) { return info.param.name; });

TEST(Chrome, NoSlateDrawsNothing) {
    FakeText text;
    Chrome chrome(hd, text.cache);
    // No background is drawn either.
    chrome.slate(slate::None{});
    EXPECT_TRUE(chrome.draws.empty());
}

TEST(Chrome, SlateLaysItsLineOutEndToEndAndCentred) {
    FakeText text;
    Chrome chrome(hd, text.cache);
    // The leading space is trimmed. At 26 px, "Ready  ·  " is 10 characters and 130 wide and
    // "AB12" 52, so the line is 182 wide and starts at (1920 - 182) / 2 = 869, shown at 863 after
    // the 6-pixel pad. The code's pen starts at 869 + 130 = 999, shown at 993. The brand is 192
    // wide from 864, shown at 854.
    chrome.slate(slate::Ready{" AB12"});
    // Brand: 64 px, 6 x 32 = 192 wide, pad 10, 52 above and 13 below the
    // baseline, which is on row 512.
    // Line: 26 px, 13 per character, 182 wide in all, pad 6, 21 above and 6 below,
    // on row 576; the code's pen starts where the ready piece's advance ends.
    EXPECT_THAT(seen(chrome.draws),
                ElementsAre(Seen{"shape", {0, 0, 1920, 1080}, 1},
                            Seen{"Zoriva", {854, 450, 212, 85}, 1},
                            Seen{"Ready  \u00B7  ", {863, 549, 142, 39}, 1},
                            Seen{"AB12", {993, 549, 64, 39}, 1}));
    using Weight = TextStyle::Weight;
    using Family = TextStyle::Family;
    // Style sizes are four times the pixel sizes: the 64 px brand at 256 and the 26 px line at
    // 104. The code uses a monospaced medium face.
    EXPECT_THAT(text.log->styles,
                ElementsAre(TextStyle{256, Weight::semibold, Family::proportional, 0},
                            TextStyle{104, Weight::regular, Family::proportional, 0},
                            TextStyle{104, Weight::medium, Family::monospaced, 77}));
    // The brand is in stage ink and the code in muted ink.
    EXPECT_EQ(chrome.draws[1].uniforms.color, vec(ZRPalette::stageInk));
    EXPECT_EQ(chrome.draws[3].uniforms.color, vec(ZRPalette::stageInkMuted));
}

TEST(Chrome, SlateUsesTheGivenStrings) {
    FakeText text;
    RenderStrings strings;
    strings.brand = "Stage";
    strings.pausedLine = "On a break";
    // Strings passed to the constructor replace the brand and the paused line.
    Chrome chrome(hd, text.cache, strings);
    chrome.slate(slate::Paused{});
    EXPECT_THAT(text.log->rasterised, ElementsAre("Stage", "On a break"));
}

TEST(Chrome, TextThatCannotBeUploadedIsLeftOut) {
    FakeText text;
    text.failUploads = true;
    Chrome chrome(hd, text.cache);
    chrome.slate(slate::Ready{"AB12"});
    chrome.label(labelOf(1, "Desk"), {0, 0, 400, 300}, 1);
    chrome.standIn(tileAt({0, 400, 400, 300}), true, "Hidden", false);
    // With uploads failing, the slate keeps its background and the label draws nothing, not even
    // its chip. The hatched standIn keeps its panel but loses both pill and word.
    EXPECT_THAT(seen(chrome.draws),
                ElementsAre(Seen{"shape", {0, 0, 1920, 1080}, 1}, Seen{"shape", {0, 400, 400, 300}, 1}));
}

}  // namespace
}  // namespace zoriva
