/*
 * Tests the pure steps TopologyBuilder takes from RawDisplay lists to DisplayDescriptors.
 * mirrorRepresentatives folds each mirror set into one entry, and baseIdentity and
 * uniqueIdentities derive a DisplayID per display. mainDisplay chooses the main display, and
 * descriptors combines these with pixel size, scale, name, refresh and the virtual flag. Each test
 * builds displays with raw and checks one rule, mostly through tables of cases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "zoriva/topology/TopologyBuilder.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Builds an active display whose model equals its number and whose vendor is 0x10AC, so with a
// zero serial its base identity reads edid-10AC-<model>-00000000. The mode pixel size copies the
// bounds, giving scale 1 unless a test overrides it.
RawDisplay raw(std::uint32_t number, Rect bounds = {0, 0, 1920, 1080}) {
    RawDisplay display;
    display.cgDisplayID = number;
    display.vendor = 0x10AC;
    display.model = number;
    display.bounds = bounds;
    display.modePixelWidth = std::int64_t(bounds.width);
    display.modePixelHeight = std::int64_t(bounds.height);
    display.isActive = true;
    return display;
}

TEST(TopologyBuilderMirrors, BuiltinMirroredOntoProjectorFoldsIntoTheMaster) {
    RawDisplay projector = raw(5, {0, 0, 1280, 800});
    projector.vendor = 0x4C2D;
    RawDisplay builtin = raw(3, {0, 0, 1512, 982});
    builtin.isBuiltin = true;
    builtin.isMain = true;
    builtin.mirrorsDisplay = 5;
    builtin.screenName = "Built-in Retina Display";
    builtin.screenMaxFPS = 120;

    // The builtin mirrors projector 5, so the projector is the master. The fold keeps the
    // projector's id and bounds and clears mirrorsDisplay, but takes isMain, the screen name and
    // the 120 FPS from the builtin member.
    const auto folded = TopologyBuilder::mirrorRepresentatives({builtin, projector});
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0].cgDisplayID, 5u);
    EXPECT_EQ(folded[0].bounds, (Rect{0, 0, 1280, 800}));
    EXPECT_TRUE(folded[0].isMain);
    EXPECT_EQ(folded[0].mirrorsDisplay, 0u);
    EXPECT_EQ(folded[0].screenName, "Built-in Retina Display");
    EXPECT_EQ(folded[0].screenMaxFPS, 120);

    const auto descriptors = TopologyBuilder::descriptors({builtin, projector}, {});
    ASSERT_EQ(descriptors.size(), 1u);
    // The id comes from the master's vendor 0x4C2D and model 5, padded to four hex digits, while
    // the name comes from the builtin member.
    EXPECT_EQ(descriptors[0].id, DisplayID("edid-4C2D-0005-00000000"));
    EXPECT_EQ(descriptors[0].name, "Built-in Retina Display");
    EXPECT_TRUE(descriptors[0].isMain);
}

TEST(TopologyBuilderMirrors, WithoutItsMasterOnlineAGroupTakesTheFirstActiveMember) {
    RawDisplay asleep = raw(2);
    asleep.mirrorsDisplay = 9;
    asleep.isActive = false;
    RawDisplay awake = raw(4);
    awake.mirrorsDisplay = 9;
    RawDisplay other = raw(7);
    other.mirrorsDisplay = 9;

    // All three mirror 9, which is absent. The input is in reverse number order, yet 4 is chosen:
    // members are taken by number, 2 is asleep, and 4 is the first active one, ahead of the also
    // active 7.
    const auto folded = TopologyBuilder::mirrorRepresentatives({other, awake, asleep});
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_EQ(folded[0].cgDisplayID, 4u);
    EXPECT_TRUE(folded[0].isActive);

    asleep.isActive = awake.isActive = other.isActive = false;
    // With no member active, the group falls back to the lowest number.
    EXPECT_EQ(TopologyBuilder::mirrorRepresentatives({other, awake, asleep})[0].cgDisplayID, 2u);
}

TEST(TopologyBuilderMirrors, RepeatedNumberKeepsTheFirstEntryAndOutputIsOrderedByNumber) {
    RawDisplay first = raw(8);
    first.screenName = "first";
    RawDisplay again = raw(8);
    again.screenName = "again";
    // Number 8 appears twice. The earlier entry wins, and the result is sorted 1, 3, 8 whatever
    // the input order.
    const auto folded = TopologyBuilder::mirrorRepresentatives({first, raw(3), again, raw(1)});
    ASSERT_EQ(folded.size(), 3u);
    EXPECT_EQ(folded[0].cgDisplayID, 1u);
    EXPECT_EQ(folded[1].cgDisplayID, 3u);
    EXPECT_EQ(folded[2].screenName, "first");
}

TEST(TopologyBuilderIdentity, BaseIdentityFromUuidOrPaddedEdid) {
    struct Case {
        std::optional<std::string> uuid;
        std::uint32_t vendor, model, serial;
        std::string expected;
    };
    // A uuid is trimmed, upper-cased and then used as is. A blank, empty or missing uuid falls
    // back to edid-VENDOR-MODEL-SERIAL in upper-case hex, with vendor and model padded to four
    // digits and serial to eight. Wider values are not cut: 0x123456 keeps six digits.
    const Case cases[] = {
        {" 3a1b-cc\n", 1, 2, 3, "3A1B-CC"},
        {" \t\n", 0x6B, 0xA1, 0, "edid-006B-00A1-00000000"},
        {std::nullopt, 0x6B, 0xA1, 0, "edid-006B-00A1-00000000"},
        {"", 0x1E6D, 0x5B09, 0x1F2E3D, "edid-1E6D-5B09-001F2E3D"},
        {std::nullopt, 0x123456, 0xFFFFFFFF, 0xFFFFFFFF, "edid-123456-FFFFFFFF-FFFFFFFF"},
    };
    for (const Case& c : cases) {
        RawDisplay display = raw(1);
        display.uuid = c.uuid;
        display.vendor = c.vendor;
        display.model = c.model;
        display.serial = c.serial;
        EXPECT_EQ(TopologyBuilder::baseIdentity(display), c.expected) << display;
    }
}

TEST(TopologyBuilderIdentity, MonitorsThatCannotBeToldApartAreKnownByTheirConnector) {
    RawDisplay serialless = raw(1);
    serialless.connector = "HDMI-1";
    RawDisplay twin = raw(2);
    twin.model = 7;
    twin.serial = 42;
    twin.connector = "DP-1";
    RawDisplay other = twin;
    other.cgDisplayID = 3;
    other.connector = "DP-2";
    RawDisplay alone = raw(4);
    alone.serial = 9;
    alone.connector = "DP-3";
    // serialless keeps serial 0 and takes its connector even though it is unique. twin and other
    // share vendor, model 7 and serial 42 (2A), so both take theirs. alone has serial 9 and an
    // identity of its own, so it stays bare. Results come back ordered by number.
    EXPECT_THAT(TopologyBuilder::uniqueIdentities({serialless, twin, other, alone}),
                ElementsAre(Pair(1u, DisplayID("edid-10AC-0001-00000000@HDMI-1")),
                            Pair(2u, DisplayID("edid-10AC-0007-0000002A@DP-1")),
                            Pair(3u, DisplayID("edid-10AC-0007-0000002A@DP-2")),
                            Pair(4u, DisplayID("edid-10AC-0004-00000009"))));
}

TEST(TopologyBuilderIdentity, IdenticalMonitorsWithoutConnectorsAreNumberedByUnitThenNumber) {
    RawDisplay left = raw(40);
    left.model = 0x5B09;
    left.unit = 2;
    RawDisplay right = left;
    right.cgDisplayID = 30;
    right.unit = 1;
    RawDisplay third = left;
    third.cgDisplayID = 50;
    third.unit = 2;
    RawDisplay distinct = raw(10);
    distinct.uuid = "abc";

    // left, right and third share one identity with serial 0 and no connector, so they are ranked
    // by unit, then number: right (unit 1, number 30), left (unit 2, number 40), third (unit 2,
    // number 50). The first keeps the bare id and the others get #2 and #3. distinct's uuid abc
    // becomes ABC.
    EXPECT_THAT(TopologyBuilder::uniqueIdentities({left, right, third, distinct}),
                ElementsAre(Pair(10u, DisplayID("ABC")),
                            Pair(30u, DisplayID("edid-10AC-5B09-00000000")),
                            Pair(40u, DisplayID("edid-10AC-5B09-00000000#2")),
                            Pair(50u, DisplayID("edid-10AC-5B09-00000000#3"))));
}

TEST(TopologyBuilderMain, FlaggedDisplayElseOriginElseTopLeftThenNumber) {
    struct Case {
        const char* name;
        std::vector<RawDisplay> raws;
        std::optional<std::uint32_t> expected;
    };
    RawDisplay flagged = raw(6, {1920, 0, 1920, 1080});
    flagged.isMain = true;
    RawDisplay flaggedToo = raw(2, {0, 0, 1920, 1080});
    flaggedToo.isMain = true;
    // The rules, in order: a single flagged display wins, and among several flagged ones the one
    // at the origin. With none flagged, the display at the origin wins even when another lies
    // further left. After that come the smallest x, then the smallest y, then the lowest number.
    // An empty list gives no main display.
    const Case cases[] = {
        {"one flagged", {raw(1), flagged}, 6u},
        {"none flagged, one at origin", {raw(4, {-1920, 0, 1920, 1080}), raw(9)}, 9u},
        {"two flagged, origin wins", {flagged, flaggedToo}, 2u},
        {"leftmost", {raw(3, {10, 5, 100, 100}), raw(4, {-10, 50, 100, 100})}, 4u},
        {"then topmost", {raw(3, {-10, 5, 100, 100}), raw(4, {-10, -5, 100, 100})}, 4u},
        {"then lowest number", {raw(8, {5, 5, 100, 100}), raw(7, {5, 5, 100, 100})}, 7u},
        {"no displays", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TopologyBuilder::mainDisplay(c.raws), c.expected) << c.name;
    }
}

TEST(TopologyBuilderDescriptors, PixelSizeScaleAndRotation) {
    struct Case {
        Rect bounds;
        std::int64_t modeWidth, modeHeight;
        PixelSize expected;
        double scale;
    };
    // Scale is pixel width over point width. The mode's sides are swapped to match the orientation
    // of the bounds: 50×100 bounds with a 200×100 mode give 100×200, and 100×50 bounds with a
    // 100×200 mode give 200×100. Square bounds or a square mode leave the size as reported. With a
    // zero side the size is the rounded bounds: 1440.5 × 899.4 becomes 1441 × 899, and 1.2 × 1.4
    // becomes 1 × 1.
    const Case cases[] = {
        {{0, 0, 100, 50}, 200, 100, {200, 100}, 2},
        {{0, 0, 50, 100}, 200, 100, {100, 200}, 2},       // rotated, mode still landscape
        {{0, 0, 100, 50}, 100, 200, {200, 100}, 2},       // landscape bounds, portrait mode
        {{0, 0, 100, 100}, 200, 100, {200, 100}, 2},      // square bounds: mode as reported
        {{0, 0, 100, 50}, 300, 300, {300, 300}, 3},       // square mode
        {{0, 0, 1440.5, 899.4}, 0, 0, {1441, 899}, 1441 / 1440.5},  // no mode: rounded points
        {{0, 0, 1.2, 1.4}, 0, 900, {1, 1}, 1 / 1.2},
    };
    for (const Case& c : cases) {
        RawDisplay display = raw(1, c.bounds);
        display.modePixelWidth = c.modeWidth;
        display.modePixelHeight = c.modeHeight;
        const auto descriptors = TopologyBuilder::descriptors({display}, {});
        ASSERT_EQ(descriptors.size(), 1u) << c.bounds;
        EXPECT_EQ(descriptors[0].pixelSize, c.expected) << c.bounds;
        EXPECT_DOUBLE_EQ(descriptors[0].scale, c.scale) << c.bounds;
        EXPECT_EQ(descriptors[0].frame, c.bounds);
    }
}

TEST(TopologyBuilderDescriptors, NameAndRefreshFallBackInOrder) {
    struct Case {
        std::optional<std::string> screenName;
        bool builtin;
        double modeHz;
        std::optional<std::int64_t> screenMaxFPS;
        std::string name;
        double refreshHz;
    };
    // A name is trimmed of spaces and line feeds; a blank or missing one becomes Built-in Display
    // for a builtin and Display otherwise. The refresh is the mode's when it is neither 0 nor NaN,
    // so 120 is ignored beside 59.95. Otherwise screenMaxFPS is used when present and non-zero, as
    // with 75 after NaN; otherwise the refresh is 60.
    const Case cases[] = {
        {"  DELL U2723QE \n", false, 59.95, 120, "DELL U2723QE", 59.95},
        {" ", true, 0, 120, "Built-in Display", 120},
        {std::nullopt, false, 0, std::nullopt, "Display", 60},
        {std::nullopt, false, 0, 0, "Display", 60},
        {std::nullopt, false, std::numeric_limits<double>::quiet_NaN(), 75, "Display", 75},
    };
    for (const Case& c : cases) {
        RawDisplay display = raw(1);
        display.screenName = c.screenName;
        display.isBuiltin = c.builtin;
        display.modeRefreshHz = c.modeHz;
        display.screenMaxFPS = c.screenMaxFPS;
        const auto descriptors = TopologyBuilder::descriptors({display}, {});
        ASSERT_EQ(descriptors.size(), 1u);
        EXPECT_EQ(descriptors[0].name, c.name);
        EXPECT_EQ(descriptors[0].refreshHz, c.refreshHz);
    }
}

TEST(TopologyBuilderDescriptors, UnusableBoundsAreLeftOutBeforeIdentitiesAreNumbered) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RawDisplay tiny = raw(1, {0, 0, 0.5, 1080});
    tiny.model = 7;
    RawDisplay notANumber = raw(2, {nan, 0, 100, 100});
    notANumber.model = 7;
    RawDisplay infinite = raw(3, {0, 0, inf, 100});
    infinite.model = 7;
    RawDisplay kept = raw(4, {0, 0, 1, 1});
    kept.model = 7;

    // A width of 0.5, a NaN x and an infinite width drop three of the four displays, all sharing
    // model 7. Because they go before numbering, the one kept gets the bare id rather than a #
    // suffix, and as the only display it is main.
    const auto descriptors = TopologyBuilder::descriptors({tiny, notANumber, infinite, kept}, {});
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_EQ(descriptors[0].cgDisplayID, 4u);
    EXPECT_EQ(descriptors[0].id, DisplayID("edid-10AC-0007-00000000"));
    EXPECT_TRUE(descriptors[0].isMain);
}

TEST(TopologyBuilderDescriptors, DeskOrderedWithMainAndVirtualFlags) {
    RawDisplay right = raw(1, {1920, 0, 1920, 1080});
    right.isMain = true;
    const RawDisplay left = raw(2, {-1280, 100, 1280, 800});
    const RawDisplay below = raw(3, {-1280, 900, 1280, 800});

    // Number 3 is listed as virtual. The order here is the left column first, top to bottom, then
    // the right display: 2 at (-1280, 100), 3 at (-1280, 900), then 1 at (1920, 0). The flagged
    // display stays main even though it is not first.
    const auto descriptors = TopologyBuilder::descriptors({right, left, below}, {3});
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0].cgDisplayID, 2u);
    EXPECT_EQ(descriptors[1].cgDisplayID, 3u);
    EXPECT_EQ(descriptors[2].cgDisplayID, 1u);
    EXPECT_TRUE(descriptors[2].isMain);
    EXPECT_FALSE(descriptors[0].isMain);
    EXPECT_TRUE(descriptors[1].isVirtual);
    EXPECT_FALSE(descriptors[0].isVirtual);
}

}  // namespace
}  // namespace zoriva
