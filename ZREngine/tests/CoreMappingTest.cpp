/*
 * Tests the mapping between the application's stage types and the core's. It covers enumerations
 * and payload-carrying variants in both directions, displays turned into a topology, activity
 * signals and intents turned into commands with their numbers clamped, core snapshots turned back
 * into stage snapshots, and core capture needs turned into capture requests. Each test is a table
 * of inputs and expected results checked row by row, and streams the input into the failure
 * message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "zoriva/engine/CoreMapping.hpp"
#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

// Core names are the application's in upper camel case ("HeadlinesOnly").
template <typename App, typename Core>
void expectSameCaseBothWays(App app, Core core) {
    std::ostringstream printed;
    printed << core;
    // Reads expected[0], so it relies on every case having a non-empty raw name.
    std::string expected(rawValue(app));
    expected[0] = static_cast<char>(std::toupper(expected[0]));
    EXPECT_EQ(printed.str(), expected);
    // The round trip back from the core must return the case the check started from.
    EXPECT_EQ(fromCore(core), app) << printed.str();
}

TEST(CoreMapping, EnumerationsMapCaseForCase) {
    // Every case of each enumeration is covered, so a case added without a core counterpart makes
    // this test fail.
    for (const auto kind : allCases<LayoutKind>()) expectSameCaseBothWays(kind, toCore(kind));
    for (const auto follow : allCases<FollowKind>()) expectSameCaseBothWays(follow, toCore(follow));
    for (const auto air : allCases<AirState>()) expectSameCaseBothWays(air, toCore(air));
    for (const auto level : allCases<ReadabilityLevel>()) expectSameCaseBothWays(level, toCore(level));
}

TEST(CoreMapping, LensAndSuggestionKeepTheirPayloads) {
    using Mode = core::Lens::Mode;
    const struct {
        LensSetting app;
        core::Lens core;
    } lenses[] = {{lens::Off{}, {Mode::Off, 1}},
                  {lens::Auto{}, {Mode::Auto, 1}},
                  {lens::Window{}, {Mode::Window, 1}},
                  {lens::Zoom{2.5}, {Mode::Zoom, 2.5}}};
    for (const auto& c : lenses) {
        EXPECT_EQ(toCore(c.app), c.core) << c.app;
        EXPECT_EQ(fromCore(c.core), c.app) << c.app;
    }
    // An integral zoom factor converts as well.
    EXPECT_EQ(toCore(lens::Zoom{3}).factor, 3);

    using Kind = core::Suggestion::Kind;
    const struct {
        StageSuggestion app;
        core::Suggestion core;
    } suggestions[] = {{suggestion::SplitBounce{"left", "right"}, {Kind::SplitBounce, "left", "right"}},
                       {suggestion::EnableLens{}, {Kind::EnableLens, "", ""}},
                       {suggestion::UseSpotlight{}, {Kind::UseSpotlight, "", ""}}};
    for (const auto& c : suggestions) {
        EXPECT_EQ(toCore(c.app), c.core) << c.app;
        EXPECT_EQ(fromCore(c.core), c.app) << c.app;
    }
}

TEST(CoreMapping, TopologyCarriesStandardisedFramesInTheGivenOrder) {
    const DisplayDescriptor left{.id = "L",
                                 .cgDisplayID = 7,
                                 .name = "Left",
                                 .frame = {0, 1080, -1920, -1080},  // negative size
                                 .pixelSize = {3840, 2160},
                                 .scale = 2,
                                 .refreshHz = 60,
                                 .isBuiltin = true,
                                 .isMain = false,
                                 .isVirtual = false};
    const DisplayDescriptor main{.id = "M", .name = "Main", .frame = {0, 0, 1920, 1080}, .isMain = true};

    // The list order is kept, so the left display comes first even though main is the main
    // display; main's unset scale shows up as 1.
    EXPECT_EQ(setTopology({left, main}).topology.displays,
              (std::vector<core::Display>{{"L", "Left", {-1920, 0, 1920, 1080}, 2, false, true},
                                          {"M", "Main", {0, 0, 1920, 1080}, 1, true, false}}));
}

TEST(CoreMapping, EachActivitySignalBecomesOneCommand) {
    using namespace core::command;
    const struct {
        ActivitySignal signal;
        core::Command command;
    } cases[] = {
        {activity::Click{"d1"}, Activity{"d1", core::ActivityKind::Click}},
        {activity::Key{"d2"}, Activity{"d2", core::ActivityKind::Key}},
        {activity::Scroll{"d3"}, Activity{"d3", core::ActivityKind::Scroll}},
        {activity::Cursor{"d1", {-12.5, 300}}, Cursor{"d1", -12.5, 300}},
        {activity::MouseButton{true}, MouseButton{true}},
        {activity::MouseButton{false}, MouseButton{false}},
        {activity::FrontWindow{"d2", Rect{100, 100, -50, 20}},
         FrontWindow{"d2", core::Rect{50, 100, 50, 20}}},
        {activity::FrontWindow{std::nullopt, Rect{1, 2, 3, 4}},
         FrontWindow{std::nullopt, core::Rect{1, 2, 3, 4}}},
        {activity::FrontWindow{"d2", std::nullopt}, FrontWindow{"d2", std::nullopt}},
        {activity::FrontWindow{}, FrontWindow{}},
    };
    for (const auto& c : cases) EXPECT_EQ(toCore(c.signal), c.command) << c.signal;
}

TEST(CoreMapping, IntentNumbersAreClampedIntoTheCoreFields) {
    // 2^40 exceeds both 32-bit ranges, so it exercises clamping at both ends.
    constexpr std::int64_t big = std::int64_t{1} << 40;
    constexpr std::uint32_t u32Max = std::numeric_limits<std::uint32_t>::max();
    const struct {
        std::int64_t number;
        std::uint32_t unsignedField;
        std::int32_t signedField;
    } cases[] = {
        {3, 3, 3},
        {0, 0, 0},
        {-1, 0, -1},
        {big, u32Max, std::numeric_limits<std::int32_t>::max()},
        {-big, 0, std::numeric_limits<std::int32_t>::min()},
        {u32Max, u32Max, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCore(intent::SpotlightNumber{c.number}).number, c.unsignedField) << c.number;
        EXPECT_EQ(toCore(intent::ToggleSharedNumber{c.number}).number, c.unsignedField) << c.number;
        EXPECT_EQ(toCore(intent::SaveScene{c.number}).slot, c.unsignedField) << c.number;
        EXPECT_EQ(toCore(intent::RecallScene{c.number}).slot, c.unsignedField) << c.number;
        EXPECT_EQ(toCore(intent::AdjustSpotlightSize{c.number}).delta, c.signedField) << c.number;
    }
    EXPECT_EQ(toCore(intent::SetCanvas{PixelSize::p1440}), (core::command::SetCanvas{2560, 1440}));
    // Canvas sides clamp independently: the width of -5 becomes 0 and the height of 2^40 becomes
    // the uint32 maximum.
    EXPECT_EQ(toCore(intent::SetCanvas{{-5, big}}), (core::command::SetCanvas{0, u32Max}));
}

// Builds a display state marked as shared; callers override shared when a case needs it unshared.
core::DisplayState sharedState(std::optional<core::TileRole> role) {
    core::DisplayState state;
    state.id = "d";
    state.shared = true;
    state.role = role;
    return state;
}

TEST(CoreMapping, RoleIsOffWhenNotSharedAndHeldWhenSharedWithoutARole) {
    const struct {
        bool shared;
        std::optional<core::TileRole> coreRole;
        TileRole expected;
    } cases[] = {
        {true, core::TileRole::Spotlight, TileRole::spotlight},
        {true, core::TileRole::Context, TileRole::context},
        {true, core::TileRole::Primary, TileRole::primary},
        {true, std::nullopt, TileRole::held},
        {false, core::TileRole::Spotlight, TileRole::off},
        {false, core::TileRole::Primary, TileRole::off},
        {false, std::nullopt, TileRole::off},
    };
    for (const auto& c : cases) {
        core::DisplayState state = sharedState(c.coreRole);
        state.shared = c.shared;
        EXPECT_EQ(fromCore(state).role, c.expected) << c.shared << " " << OrNone{c.coreRole};
    }
}

TEST(CoreMapping, SnapshotCarriesEveryFieldTheInterfaceShows) {
    core::Snapshot snapshot;
    snapshot.air = core::Air::Hold;
    snapshot.layout = core::Layout::Inset;
    snapshot.follow = core::Follow::Window;
    snapshot.lens = {core::Lens::Mode::Zoom, 4};
    snapshot.lens_active = true;
    snapshot.desk_lift = false;
    snapshot.spotlight_locked = true;
    snapshot.spotlight = "B";
    snapshot.canvas_width = 2560;
    snapshot.canvas_height = 1440;
    snapshot.suggestion = core::Suggestion{core::Suggestion::Kind::SplitBounce, "A", "B"};
    snapshot.revision = 42;
    // Display A is shared with no role and must come out as held. Display B is the spotlight and
    // carries a pixel ratio, a readability level and a canvas frame.
    snapshot.displays = {
        {"A", 1, "Left", 3, true, true, false, std::nullopt, false, std::nullopt, std::nullopt,
         {-1920, 0, 1920, 1080}, std::nullopt},
        {"B", 2, "Main", 6, true, false, true, core::TileRole::Spotlight, true, 0.8,
         core::Readability::Readable, {0, 0, 1920, 1080}, core::Rect{10, 20, 1600, 900}},
    };

    // The revision of 42 has no counterpart here, and no slate code is expected because the
    // snapshot sets none.
    const StageSnapshot expected{
        .air = AirState::hold,
        .layout = LayoutKind::inset,
        .follow = FollowKind::window,
        .lens = lens::Zoom{4},
        .isLensActive = true,
        .isSpotlightLocked = true,
        .spotlight = DisplayID("B"),
        .tiles = {DisplayTile{.id = "A", .number = 1, .name = "Left", .colorIndex = 3,
                              .isShared = true, .isBlanked = true, .isNeverShare = false,
                              .role = TileRole::held, .pxPerPt = std::nullopt,
                              .readability = std::nullopt, .deskFrame = {-1920, 0, 1920, 1080},
                              .canvasFrame = std::nullopt},
                  DisplayTile{.id = "B", .number = 2, .name = "Main", .colorIndex = 6,
                              .isShared = true, .isBlanked = false, .isNeverShare = true,
                              .role = TileRole::spotlight, .pxPerPt = 0.8,
                              .readability = ReadabilityLevel::readable,
                              .deskFrame = {0, 0, 1920, 1080},
                              .canvasFrame = Rect{10, 20, 1600, 900}}},
        .canvas = PixelSize::p1440,
        .suggestion = suggestion::SplitBounce{"A", "B"},
        .isDeskLiftOn = false,
        .slateCode = std::nullopt,
    };
    EXPECT_EQ(fromCore(snapshot), expected);
}

TEST(CoreMapping, DefaultCoreSnapshotIsTheEmptyStageSnapshot) {
    // A default core snapshot must map field for field onto the empty stage snapshot.
    EXPECT_EQ(fromCore(core::Snapshot{}), StageSnapshot::empty());
}

TEST(CoreMapping, CaptureNeedsOfVanishedDisplaysAreDropped) {
    const std::vector<DisplayDescriptor> displays{
        {.id = "B", .cgDisplayID = 22, .name = "B"},
        {.id = "A", .cgDisplayID = 11, .name = "A"},
    };
    const std::vector<core::CaptureNeed> needs{
        {"A", 3840, 2160, 30}, {"gone", 1920, 1080, 30}, {"B", 1280, 720, 4}};

    // The requests follow the order of the needs rather than the display list. Each one takes its
    // platform ID from the display with the same id, and the need for "gone" has no display and is
    // dropped.
    EXPECT_THAT(captureRequests(needs, displays),
                ElementsAre(CaptureRequest{"A", 11, {3840, 2160}, 30, true},
                            CaptureRequest{"B", 22, {1280, 720}, 4, true}));
    // With no displays at all, every need is dropped.
    EXPECT_TRUE(captureRequests(needs, {}).empty());
}

TEST(CoreMapping, CaptureRequestsNameEveryNeverShareDisplayOnThePlatform) {
    const std::vector<DisplayDescriptor> displays{
        {.id = "C", .cgDisplayID = 33}, {.id = "B", .cgDisplayID = 22}, {.id = "A", .cgDisplayID = 11}};
    const std::vector<core::CaptureNeed> needs{{"A", 1920, 1080, 30}};
    // The hidden IDs of C and B come out ascending as 22, 33, although both the display list and
    // the names give C first; the name "gone" matches no display and adds nothing.
    const std::vector<std::uint32_t> hidden{22, 33};
    EXPECT_THAT(captureRequests(needs, displays, {"C", "B", "gone"}),
                ElementsAre(CaptureRequest{"A", 11, {1920, 1080}, 30, true, hidden}));

    core::Snapshot snapshot;
    for (const char* id : {"A", "B", "C"}) {
        core::DisplayState display;
        display.id = id;
        // Every display except A is never-share, so the set must hold B and C.
        display.never_share = display.id != "A";
        snapshot.displays.push_back(display);
    }
    EXPECT_EQ(neverShareDisplays(snapshot), (std::set<std::string>{"B", "C"}));
}

}  // namespace
}  // namespace zoriva
