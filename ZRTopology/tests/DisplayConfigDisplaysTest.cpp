/*
 * Checks how mutter's DisplayConfig state becomes RawDisplays. monitorIdentity parses mutter's
 * vendor, product and serial strings. readDisplayConfig turns lit monitors into displays, with
 * bounds in points, turned sizes, mirrors and connector numbers kept across readings. Each bad
 * entry is reported as a problem and left out. One case also feeds the result to
 * TopologyBuilder::descriptors to check ids and dropped mirrors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zoriva/topology/DisplayConfigDisplays.hpp"
#include "zoriva/topology/TopologyBuilder.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wayland::DisplayConfigState;
using wayland::LayoutMode;
using wayland::LogicalMonitor;
using wayland::Monitor;
using wayland::MonitorMode;
using wayland::MonitorDetails;

// Three-letter ids pack five bits per letter: DEL is (4<<10)|(5<<5)|12 = 0x10AC and GSM is 0x1E6D.
// A zero serial gives no serial. Text that is not hex, or does not fit 32 bits, falls back to a
// uuid joined with dashes, with spaces trimmed or turned into underscores. Unknown or empty fields
// give an empty identity.
TEST(MonitorIdentityTest, FromMutterStrings) {
    const struct {
        MonitorDetails details;
        MonitorIdentity identity;
    } cases[] = {
        // The EDID's numbers, as X11 reads them.
        {{"DP-1", "DEL", "0xa0b1", "0x0000004d"}, {.vendor = 0x10AC, .model = 0xA0B1, .serial = 0x4D}},
        {{"DP-1", "GSM", "0x5b09", "0x00000000"}, {.vendor = 0x1E6D, .model = 0x5B09}},
        // A product named in the EDID loses its code, not its serial number.
        {{"HDMI-1", "GSM", "LG HDR 4K", "0x0001e2f3"}, {.vendor = 0x1E6D, .serial = 0x1E2F3}},
        // A serial in text names the monitor alone.
        {{"DP-2", "DEL", "DELL U2723QE", " 7YX2 1J3 "}, {.uuid = "DEL-DELL_U2723QE-7YX2_1J3"}},
        {{"DP-2", "DEL", "0xa0b1", "0xZZ"}, {.uuid = "DEL-0xa0b1-0xZZ"}},
        // No EDID, and mutter's virtual monitors.
        {{"eDP-1", "unknown", "unknown", "unknown"}, {}},
        {{"Meta-0", "MetaVendor", "MetaVirtualMonitor", "0x00"}, {}},
        {{"Meta-1", "MetaVendor", "MetaVirtualMonitor", "0x01"}, {.serial = 1}},
        // Not a manufacturer id, not a number.
        {{"DP-3", "Del", "0x", "0x123456789"}, {.uuid = "Del-0x-0x123456789"}},
        {{"DP-3", "", "", ""}, {}},
    };
    for (const auto& [details, identity] : cases) {
        SCOPED_TRACE(details.vendor + "/" + details.product + "/" + details.serial);
        EXPECT_EQ(monitorIdentity(details), identity);
    }
}

// The id is "WxH", and every mode is preferred.
MonitorMode mode(std::int32_t width, std::int32_t height, double refresh = 60, bool current = true) {
    return {.id = std::to_string(width) + "x" + std::to_string(height), .width = width, .height = height,
            .refreshRate = refresh, .isCurrent = current, .isPreferred = true};
}

// Every helper monitor shares vendor, product and the zero serial, so only the connector tells
// them apart.
Monitor monitor(const std::string& connector, std::vector<MonitorMode> modes, std::string serial = "0x00000000") {
    return {.details = {connector, "DEL", "0xa0b1", std::move(serial)}, .modes = std::move(modes), .displayName = "Dell 27\""};
}

// DP-2 has no current mode and no logical monitor, so it starts dark. HDMI-1 sits at x 1280
// because DP-1 at scale 2 is 2560 / 2 = 1280 points wide.
class DisplayConfigDisplaysTest : public ::testing::Test {
protected:
    // DP-1 at 2560×1440 and 144 Hz, primary at scale 2; HDMI-1 1920×1080 to its right.
    DisplayConfigState state{
        .serial = 7,
        .monitors = {monitor("DP-1", {mode(3840, 2160, 60, false), mode(2560, 1440, 143.912)}),
                     monitor("HDMI-1", {mode(1920, 1080)}), monitor("DP-2", {mode(1920, 1080, 60, false)})},
        .logicalMonitors = {{.x = 0, .y = 0, .scale = 2, .primary = true, .monitors = {{"DP-1", "DEL", "0xa0b1", "0x00000000"}}},
                            {.x = 1280, .y = 0, .scale = 1, .monitors = {{"HDMI-1", "DEL", "0xa0b1", "0x00000000"}}}},
        .layoutMode = LayoutMode::logical};
    // Shared across readings in one test, so a connector keeps its number.
    ConnectorNumbers numbers;
};

TEST_F(DisplayConfigDisplaysTest, LitMonitorsBecomeDisplaysInPointsWithModeScaleAndPrimary) {
    const DisplayConfigReading reading = readDisplayConfig(state, numbers);
    EXPECT_THAT(reading.problems, IsEmpty());
    ASSERT_THAT(reading.displays, SizeIs(2));
    // 2560×1440 at scale 2 is 1280×720 points. The 143.912 Hz mode gives a screen maximum of 144
    // fps. Connectors are numbered from 1 in the order first seen.
    EXPECT_EQ(reading.displays[0], (RawDisplay{.cgDisplayID = 1, .vendor = 0x10AC, .model = 0xA0B1, .unit = 0,
                                               .connector = "DP-1", .bounds = {0, 0, 1280, 720},
                                               .modePixelWidth = 2560, .modePixelHeight = 1440,
                                               .modeRefreshHz = 143.912, .isMain = true, .isActive = true,
                                               .screenName = "Dell 27\"", .screenMaxFPS = 144}));
    EXPECT_EQ(reading.displays[1].cgDisplayID, 2u);
    EXPECT_EQ(reading.displays[1].unit, 1u);
    EXPECT_EQ(reading.displays[1].bounds, (Rect{1280, 0, 1920, 1080}));
    EXPECT_FALSE(reading.displays[1].isMain);
    // facts is keyed by the connector number, 2 for HDMI-1.
    EXPECT_EQ(reading.facts.at(2), (ScreenFact{.name = "Dell 27\"", .maxFPS = 60}));

    const std::vector<DisplayDescriptor> descriptors = TopologyBuilder::descriptors(reading.displays, {});
    ASSERT_THAT(descriptors, SizeIs(2));
    EXPECT_EQ(descriptors[0].scale, 2);
    EXPECT_EQ(descriptors[0].pixelSize, (PixelSize{2560, 1440}));
    // Twins without serial numbers are told apart by connector.
    EXPECT_EQ(descriptors[0].id.raw, "edid-10AC-A0B1-00000000@DP-1");
    EXPECT_EQ(descriptors[1].id.raw, "edid-10AC-A0B1-00000000@HDMI-1");
}

TEST_F(DisplayConfigDisplaysTest, ATurnedMonitorIsPortraitInPointsAndPixels) {
    // Transforms 1, 3, 5 and 7 turn the monitor a quarter, so width and height swap in both points
    // and pixels.
    for (const std::uint32_t transform : {1u, 3u, 5u, 7u}) {
        state.logicalMonitors[1].transform = transform;
        const DisplayConfigReading reading = readDisplayConfig(state, numbers);
        ASSERT_THAT(reading.displays, SizeIs(2));
        EXPECT_EQ(reading.displays[1].bounds, (Rect{1280, 0, 1080, 1920})) << transform;
        EXPECT_EQ(reading.displays[1].modePixelWidth, 1080) << transform;
    }
    // Transform 2 is a half turn and keeps the landscape shape.
    state.logicalMonitors[1].transform = 2;
    EXPECT_EQ(readDisplayConfig(state, numbers).displays[1].bounds, (Rect{1280, 0, 1920, 1080}));
}

TEST_F(DisplayConfigDisplaysTest, MonitorsOfOneLogicalMonitorMirrorItsFirst) {
    // Lights DP-2 and puts it into HDMI-1's logical monitor. It is read as a display mirroring
    // HDMI-1, and descriptors leaves the mirror out.
    state.monitors[2].modes[0].isCurrent = true;
    state.logicalMonitors[1].monitors.push_back(state.monitors[2].details);
    const DisplayConfigReading reading = readDisplayConfig(state, numbers);
    ASSERT_THAT(reading.displays, SizeIs(3));
    EXPECT_EQ(reading.displays[2].connector, "DP-2");
    EXPECT_EQ(reading.displays[2].mirrorsDisplay, reading.displays[1].cgDisplayID);
    EXPECT_EQ(reading.displays[1].mirrorsDisplay, 0u);
    EXPECT_THAT(TopologyBuilder::descriptors(reading.displays, {}), SizeIs(2));
}

TEST_F(DisplayConfigDisplaysTest, AConnectorKeepsItsNumberWhileItGoesDarkAndOthersCome) {
    // The first reading numbers DP-1 as 1 and HDMI-1 as 2 in numbers.
    readDisplayConfig(state, numbers);
    const LogicalMonitor second = state.logicalMonitors[1];
    state.logicalMonitors.pop_back();
    EXPECT_THAT(readDisplayConfig(state, numbers).displays, SizeIs(1));
    state.monitors[2].modes[0].isCurrent = true;
    // DP-2 enters the layout before HDMI-1, so displays follow the layout's order while ids follow
    // first sighting.
    state.logicalMonitors.push_back({.x = 1280, .monitors = {state.monitors[2].details}});
    state.logicalMonitors.push_back(second);
    const DisplayConfigReading reading = readDisplayConfig(state, numbers);
    ASSERT_THAT(reading.displays, SizeIs(3));
    EXPECT_EQ(reading.displays[0].cgDisplayID, 1u);
    EXPECT_EQ(reading.displays[1].cgDisplayID, 3u);  // DP-2, first seen now
    EXPECT_EQ(reading.displays[2].cgDisplayID, 2u);  // HDMI-1, as before
}

// A layout mutter should never send leaves the bad entry out with one line
// saying why, and keeps the rest.
TEST_F(DisplayConfigDisplaysTest, ALayoutThatLiesLeavesOutTheEntryWithAProblem) {
    // Each case spoils HDMI-1's entry only. The reading must give exactly that problem and keep
    // DP-1 alone. 1 << 20 is 1048576.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void(DisplayConfigState&)> spoil;
        const char* problem;
    } cases[] = {
        {"scale 0", [](DisplayConfigState& s) { s.logicalMonitors[1].scale = 0; },
         "the logical monitor at (1280, 0) has scale 0"},
        {"scale NaN", [nan](DisplayConfigState& s) { s.logicalMonitors[1].scale = nan; },
         "the logical monitor at (1280, 0) has scale nan"},
        {"transform 8", [](DisplayConfigState& s) { s.logicalMonitors[1].transform = 8; },
         "the logical monitor at (1280, 0) has transform 8"},
        {"unlisted monitor", [](DisplayConfigState& s) { s.logicalMonitors[1].monitors[0].serial = "0x1"; },
         "the layout names HDMI-1 (DEL, 0xa0b1, 0x1), which mutter does not list"},
        {"no current mode", [](DisplayConfigState& s) { s.monitors[1].modes[0].isCurrent = false; },
         "HDMI-1 is in the layout without a current mode"},
        {"empty mode", [](DisplayConfigState& s) { s.monitors[1].modes[0].width = 0; },
         "HDMI-1 shows mode 1920x1080 of 0×1080 pixels"},
        {"huge mode", [](DisplayConfigState& s) { s.monitors[1].modes[0].height = 1 << 20; },
         "HDMI-1 shows mode 1920x1080 of 1920×1048576 pixels"},
        {"negative refresh", [](DisplayConfigState& s) { s.monitors[1].modes[0].refreshRate = -60; },
         "HDMI-1 shows mode 1920x1080 at -60 Hz"},
    };
    for (const auto& [name, spoil, problem] : cases) {
        SCOPED_TRACE(name);
        DisplayConfigState spoiled = state;
        spoil(spoiled);
        const DisplayConfigReading reading = readDisplayConfig(spoiled, numbers);
        EXPECT_THAT(reading.problems, ElementsAre(problem));
        ASSERT_THAT(reading.displays, SizeIs(1));
        EXPECT_EQ(reading.displays[0].connector, "DP-1");
    }
}

}  // namespace
}  // namespace zoriva
