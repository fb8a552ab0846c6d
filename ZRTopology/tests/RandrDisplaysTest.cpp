/*
 * Exercises readRandr, which turns a hand-built RandrState (outputs, CRTCs, modes and the primary
 * output) into a RandrReading. The reading holds one RawDisplay per lit output, a ScreenFact per
 * output id, and problem strings for whatever the state contradicts. Also covers refreshRate,
 * which derives hertz from a mode's dot clock, totals and flags, and isBuiltinConnector, which
 * sorts connector names. No X server is involved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/topology/RandrDisplays.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// 1920×1080 at exactly 60 Hz: 148.5 MHz over 2200 × 1125.
constexpr RandrMode fullHD{.id = 0x50, .width = 1920, .height = 1080, .dotClock = 148'500'000, .htotal = 2200, .vtotal = 1125};
// This mode is not exactly 60 Hz: 241,500,000 / (2720 × 1481 = 4,028,320) ≈ 59.95 Hz. It still
// gives a screenMaxFPS of 60 in the test below.
constexpr RandrMode qhd{.id = 0x51, .width = 2560, .height = 1440, .dotClock = 241'500'000, .htotal = 2720, .vtotal = 1481};

// eDP-1 sits on CRTC 0x30 at the origin and HDMI-1 on CRTC 0x31 to its right. DP-1 is connected to
// no CRTC, CRTC 0x32 is idle, and eDP-1 is the primary.
RandrState twoMonitors() {
    return {.outputs = {{.id = 0x41, .name = "eDP-1", .crtc = 0x30},
                        {.id = 0x42, .name = "HDMI-1", .crtc = 0x31},
                        {.id = 0x43, .name = "DP-1", .crtc = 0}},  // not lit
            .crtcs = {{.id = 0x30, .width = 1920, .height = 1080, .mode = 0x50},
                      {.id = 0x31, .x = 1920, .width = 2560, .height = 1440, .mode = 0x51},
                      {.id = 0x32}},
            .modes = {fullHD, qhd},
            .primary = 0x41};
}

TEST(RandrDisplaysTest, MapsEachLitOutputToARawDisplay) {
    RandrState state = twoMonitors();
    state.outputs[1].edid = x11::testing::makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 77, .name = "U2723QE"});
    const RandrReading reading = readRandr(state);
    // Three outputs give two displays because DP-1, with CRTC 0, is not lit; an unlit output is
    // skipped without raising a problem.
    ASSERT_EQ(reading.displays.size(), 2u);
    EXPECT_THAT(reading.problems, IsEmpty());

    const RawDisplay& panel = reading.displays[0];
    // The output id doubles as cgDisplayID and unit is the index in the list. The eDP connector
    // makes this display builtin and being primary makes it main. With no EDID, the identity
    // fields keep their defaults and the screen name falls back to the connector.
    EXPECT_EQ(panel, (RawDisplay{.cgDisplayID = 0x41, .unit = 0, .connector = "eDP-1", .bounds = {0, 0, 1920, 1080},
                                 .modePixelWidth = 1920, .modePixelHeight = 1080, .modeRefreshHz = 60,
                                 .isBuiltin = true, .isMain = true, .isActive = true,
                                 .screenName = "eDP-1", .screenMaxFPS = 60}));
    const RawDisplay& external = reading.displays[1];
    EXPECT_EQ(external.vendor, 0x10ACu);
    EXPECT_EQ(external.model, 0xA0B1u);
    EXPECT_EQ(external.serial, 77u);
    EXPECT_EQ(external.unit, 1u);
    EXPECT_EQ(external.bounds, (Rect{1920, 0, 2560, 1440}));
    // The refresh is the raw quotient, not a whole number, while screenMaxFPS below is whole.
    EXPECT_NEAR(external.modeRefreshHz, 241.5e6 / (2720.0 * 1481), 1e-9);
    EXPECT_EQ(external.screenName, "U2723QE");
    EXPECT_EQ(external.screenMaxFPS, 60);
    EXPECT_FALSE(external.isMain);
    // facts is keyed by output id and pairs the EDID name with the same frame rate.
    EXPECT_EQ(reading.facts.at(0x42), (ScreenFact{"U2723QE", 60}));
}

TEST(RandrDisplaysTest, RefreshRateFollowsTheModeTimings) {
    struct Case {
        RandrMode mode;
        double hz;
    };
    // fullHD gives 148,500,000 / 2,475,000 = 60, and a 148.35 MHz clock on the same totals gives
    // 59.94. Flag 0x10 (interlaced) doubles the 30 Hz that 74.25 MHz gives, while flag 0x20
    // (double scan) halves 60 to 30. A zero htotal or vtotal yields 0 instead of dividing by zero.
    const Case cases[] = {
        {fullHD, 60},
        {{.dotClock = 148'350'000, .htotal = 2200, .vtotal = 1125}, 59.94},
        {{.dotClock = 74'250'000, .htotal = 2200, .vtotal = 1125, .flags = 0x10}, 60},  // interlaced
        {{.dotClock = 148'500'000, .htotal = 2200, .vtotal = 1125, .flags = 0x20}, 30},  // double scan
        {{.dotClock = 148'500'000, .htotal = 0, .vtotal = 1125}, 0},
        {{.dotClock = 148'500'000, .htotal = 2200, .vtotal = 0}, 0},
    };
    for (const Case& one : cases) EXPECT_NEAR(refreshRate(one.mode), one.hz, 0.001) << one.mode.dotClock;
}

TEST(RandrDisplaysTest, AQuarterTurnReportsThePortraitModeSize) {
    // Rotations 2 and 8 are the two quarter turns. The CRTC gets portrait dimensions while mode
    // 0x51 stays 2560×1440, and the reported mode size comes out portrait.
    for (const std::uint16_t rotation : {2, 8}) {
        RandrState state = twoMonitors();
        state.crtcs[1].rotation = rotation;
        state.crtcs[1].width = 1440;
        state.crtcs[1].height = 2560;
        const RawDisplay turned = readRandr(state).displays[1];
        EXPECT_EQ(turned.modePixelWidth, 1440);
        EXPECT_EQ(turned.modePixelHeight, 2560);
    }
    RandrState upsideDown = twoMonitors();
    upsideDown.crtcs[1].rotation = 4;
    // Rotation 4 is a half turn, which keeps the landscape width.
    EXPECT_EQ(readRandr(upsideDown).displays[1].modePixelWidth, 2560);
}

TEST(RandrDisplaysTest, OutputsShowingTheSameRectangleFormAMirrorSet) {
    struct Case {
        const char* what;
        std::uint32_t primary;
        bool sharedCrtc;
        std::vector<std::uint32_t> mirrors;  // per output 0x41, 0x42, 0x43
    };
    // Every CRTC shows 1920×1080 at the origin, so all lit outputs form one set. The master's
    // mirrorsDisplay is 0 and each other member names the master. The master is the primary when
    // it is in the set, otherwise the lowest output id.
    const Case cases[] = {
        {"two CRTCs, the primary is the master", 0x42, false, {0x42, 0, 0x42}},
        {"two CRTCs, no primary in the set: the lowest id", 0, false, {0, 0x41, 0x41}},
        {"one CRTC for all three", 0x43, true, {0x43, 0x43, 0}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        RandrState state{.outputs = {{.id = 0x41, .name = "A", .crtc = 0x30},
                                     {.id = 0x42, .name = "B", .crtc = one.sharedCrtc ? 0x30u : 0x31u},
                                     {.id = 0x43, .name = "C", .crtc = one.sharedCrtc ? 0x30u : 0x32u}},
                         .crtcs = {{.id = 0x30, .width = 1920, .height = 1080, .mode = 0x50},
                                   {.id = 0x31, .width = 1920, .height = 1080, .mode = 0x50},
                                   {.id = 0x32, .width = 1920, .height = 1080, .mode = 0x50}},
                         .modes = {fullHD},
                         .primary = one.primary};
        std::vector<std::uint32_t> mirrors;
        // displays keeps output order, so the entries line up with 0x41, 0x42 and 0x43.
        for (const RawDisplay& raw : readRandr(state).displays) mirrors.push_back(raw.mirrorsDisplay);
        EXPECT_EQ(mirrors, one.mirrors);
    }
}

TEST(RandrDisplaysTest, AServerThatLiesGivesASaneListAndProblemsToLog) {
    RandrState state = twoMonitors();
    state.outputs[0].crtc = 0x99;                 // a CRTC that was not read
    state.crtcs[1].mode = 0x77;                   // a mode the screen does not list
    state.outputs.push_back({.id = 0x44, .name = "DP-2", .crtc = 0x32});  // CRTC without a mode
    state.outputs.push_back({.id = 0x45, .name = "DP-3", .crtc = 0x33,
                             .edid = {0x00, 0xFF, 0xFF}});
    // Mode 0x52 has no size and no timings.
    state.crtcs.push_back({.id = 0x33, .x = 5000, .mode = 0x52});  // a zero-sized mode
    state.modes.push_back({.id = 0x52});
    const RandrReading reading = readRandr(state);
    // eDP-1 is dropped for an unread CRTC and HDMI-1 for an unlisted mode, each with a problem.
    // DP-2 is dropped without one because CRTC 0x32 has mode 0, and DP-1 stays unlit. Only DP-3
    // survives: its mode's zero totals give 0 Hz, its refused EDID leaves vendor 0, and its name
    // falls back to the connector.
    ASSERT_EQ(reading.displays.size(), 1u);
    EXPECT_EQ(reading.displays[0].cgDisplayID, 0x45u);
    EXPECT_EQ(reading.displays[0].modeRefreshHz, 0);
    EXPECT_EQ(reading.displays[0].vendor, 0u);
    EXPECT_EQ(reading.displays[0].screenName, "DP-3");
    // Ids appear in decimal (0x99 is 153, 0x77 is 119), and problems follow output order.
    EXPECT_THAT(reading.problems, ElementsAre(HasSubstr("eDP-1 names CRTC 153"), HasSubstr("HDMI-1 shows mode 119"),
                                              "EDID of DP-3 refused: shorter than one 128-byte block"));
}

TEST(RandrDisplaysTest, SixtyFourOutputsAreAllRead) {
    RandrState state{.modes = {fullHD}};
    // Each output gets its own CRTC, 100 units wide and placed at i × 100, so the last one sits at
    // x = 6300, well within int16_t.
    for (std::uint32_t i = 0; i < 64; ++i) {
        state.outputs.push_back({.id = 0x100 + i, .name = "DP-" + std::to_string(i), .crtc = 0x200 + i});
        state.crtcs.push_back({.id = 0x200 + i, .x = static_cast<std::int16_t>(i * 100), .width = 100, .height = 100, .mode = 0x50});
    }
    const RandrReading reading = readRandr(state);
    ASSERT_EQ(reading.displays.size(), 64u);
    EXPECT_EQ(reading.displays[63].unit, 63u);
    EXPECT_EQ(reading.displays[63].bounds.x, 6300);
}

TEST(RandrDisplaysTest, BuiltinConnectors) {
    // Names beginning with eDP, LVDS or DSI count as builtin whether or not a dash follows. The
    // check is case-sensitive, so edp-1 does not count, and neither does the empty name.
    for (const char* name : {"eDP-1", "eDP1", "LVDS-1", "LVDS1", "DSI-1"}) EXPECT_TRUE(isBuiltinConnector(name)) << name;
    for (const char* name : {"HDMI-1", "DP-1", "DUMMY0", "VGA-1", "edp-1", ""}) EXPECT_FALSE(isBuiltinConnector(name)) << name;
}

}  // namespace
}  // namespace zoriva
