/*
 * Tests the topology helpers that clean the platform's display list, then the Stage's reaction to
 * a new list. is_usable, is_utf8, tidy, full_order and family are checked on single values, while
 * sanitize is shown dropping displays with ids that are not UTF-8, ordering by desk position,
 * keeping one display per id, capping at sixteen and choosing one main display. The SetTopology
 * fixture feeds lists to a Stage over time to check placeholders and replug, sharing of newly
 * connected displays, twins told apart by port, and colour assignment.
 */
#include "zoriva/core/topology.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desk_fixture.hpp"
#include "zoriva/core/stage.hpp"

namespace zoriva::core {
namespace {

using testing::desk;
using testing::display;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Collects ids in order so a sorted result compares against one vector.
std::vector<std::string> ids(const std::vector<Display>& displays) {
    std::vector<std::string> out;
    for (const Display& d : displays) out.push_back(d.id);
    return out;
}

TEST(Topology, UsableFramesAreFiniteAtLeastOnePointAndNear) {
    struct Case {
        Rect frame;
        bool usable;
    };
    // A frame is usable when each field is finite, width and height are at least 1 point, and it
    // lies within 10,000,000 points of the origin: a right edge of exactly 10,000,000 passes, one
    // point more fails, and a top at -10,000,001 fails.
    const Case cases[] = {
        {{0, 0, 1, 1}, true},
        {{0, 0, 0.5, 1080}, false},
        {{0, 0, 1920, 0.99}, false},
        {{nan, 0, 1920, 1080}, false},
        {{0, 0, inf, 1080}, false},
        {{-10'000'000, 0, 1920, 1080}, true},
        {{10'000'000 - 1920, 0, 1920, 1080}, true},
        {{10'000'000 - 1919, 0, 1920, 1080}, false},
        {{0, -10'000'001, 1920, 1080}, false},
    };
    for (const Case& c : cases) {
        Display d = display("A", 0);
        d.frame = c.frame;
        EXPECT_EQ(topology::is_usable(d), c.usable) << c.frame;
    }
}

TEST(Topology, Utf8IsWellFormedOnly) {
    // Only well-formed UTF-8 passes: truncated sequences, stray continuation bytes, overlong
    // forms, surrogates and code points past the maximum are all refused, while the empty string
    // is valid.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"DEL-U2720Q", true},
        {"\xC3\xA9", true},                  // U+00E9
        {"\xE2\x82\xAC", true},              // U+20AC
        {"\xEF\xBF\xBF", true},              // U+FFFF
        {"\xF0\x9D\x84\x9E", true},          // U+1D11E
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
        {"\xFF", false},
        {"\x80", false},                      // a continuation byte alone
        {"\xC3", false},                      // cut short
        {"\xE2\x82", false},
        {"\xC3\x28", false},                  // not a continuation byte
        {"\xC0\x80", false},                  // overlong
        {"\xE0\x9F\xBF", false},              // overlong
        {"\xF0\x8F\xBF\xBF", false},          // overlong
        {"\xED\xA0\x80", false},              // a surrogate
        {"\xF4\x90\x80\x80", false},          // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(topology::is_utf8(text), valid) << ::testing::PrintToString(std::string(text));
    }
}

TEST(Topology, TidyMakesTheScaleSafe) {
    // tidy replaces a scale that is not a positive finite number with 1 and clamps the rest to
    // between 0.25 and 16, so 40 becomes 16 and both 0.1 and the smallest denormal become 0.25.
    const std::pair<double, double> cases[] = {
        {2.0, 2.0}, {0.0, 1.0}, {-2.0, 1.0}, {nan, 1.0}, {inf, 1.0}, {-inf, 1.0},
        {40.0, 16.0}, {0.1, 0.25}, {std::numeric_limits<double>::denorm_min(), 0.25},
    };
    for (const auto& [reported, tidied] : cases) {
        Display d = display("A", 0);
        d.scale = reported;
        EXPECT_EQ(topology::tidy(d).scale, tidied) << reported;
    }
}

TEST(Topology, FullOrderIsTotalOverNaNAndSignedZeros) {
    Display negative_zero = display("A", -0.0);
    Display positive_zero = display("A", 0.0);
    Display not_a_number = display("A", nan);
    // full_order must be total where plain comparison is not: -0.0 sorts before +0.0, NaN after
    // numbers and equal to itself. With equal frames, a main display sorts before an otherwise
    // equal one, and so does a built-in one.
    EXPECT_TRUE(topology::full_order(negative_zero, positive_zero) < 0);
    EXPECT_TRUE(topology::full_order(positive_zero, not_a_number) < 0);
    EXPECT_TRUE(topology::full_order(not_a_number, not_a_number) == 0);

    Display main = display("A", 0);
    main.is_main = true;
    EXPECT_TRUE(topology::full_order(main, display("A", 0)) < 0);
    Display builtin = display("A", 0);
    builtin.is_builtin = true;
    EXPECT_TRUE(topology::full_order(builtin, display("A", 0)) < 0);
}

TEST(Topology, SanitizeSortsIntoDeskOrder) {
    // Equal left edges: the higher one first; equal frames by id.
    const auto sorted = topology::sanitize({display("C", 0, 1080), display("B", 0, 0),
                                            display("A", 0, 0), display("D", -1920, 500)});
    // D, left of all the others, leads even though its top is lower than theirs.
    EXPECT_EQ(ids(sorted), (std::vector<std::string>{"D", "A", "B", "C"}));
}

TEST(Topology, SanitizeKeepsOneDisplayPerIdInFullOrder) {
    Display wide = display("A", 0, 0, 2560, 1440);
    Display narrow = display("A", 0, 0, 1920, 1080);
    // Two displays share an id; the one first in full order is kept, here the 1920-wide frame over
    // the 2560-wide one at the same origin.
    const auto kept = topology::sanitize({wide, narrow});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].frame.w, 1920);
}

TEST(Topology, SanitizeDropsDisplaysWhoseIdIsNotUtf8) {
    EXPECT_EQ(ids(topology::sanitize({display("B\xFF", 0), display("A", 1920)})),
              std::vector<std::string>{"A"});
}

TEST(Topology, SanitizeKeepsTheFirstSixteen) {
    std::vector<Display> many;
    // Appended rather than "D" + ..., which GCC 12 at -O3 falsely reports as an overlapping copy.
    for (int i = 20; i-- > 0;) many.push_back(display(std::string("D").append(std::to_string(i)), i * 100.0));
    const auto kept = topology::sanitize(many);
    ASSERT_EQ(kept.size(), 16u);
    EXPECT_EQ(kept.front().id, "D0");
    EXPECT_EQ(kept.back().id, "D15");
}

TEST(Topology, SanitizeChoosesExactlyOneMainDisplay) {
    struct Case {
        std::vector<Display> displays;
        std::string main;
    };
    Display reported_main = display("B", 1920);
    reported_main.is_main = true;
    Display second_main = display("C", 3840);
    second_main.is_main = true;
    // Exactly one display ends up main: the first reported main if there is one (B rather than C),
    // otherwise the display containing the origin, otherwise the first in desk order.
    const Case cases[] = {
        {{display("A", 0), reported_main, second_main}, "B"},
        {{display("A", -1920), display("B", 0)}, "B"},              // contains the origin
        {{display("A", 100, 100)}, "A"},                              // the only display
        {{display("A", 100, 100), display("B", 2000, 100)}, "A"},   // first in desk order
    };
    for (const Case& c : cases) {
        const auto kept = topology::sanitize(c.displays);
        const auto mains = std::count_if(kept.begin(), kept.end(), [](const Display& d) { return d.is_main; });
        EXPECT_EQ(mains, 1);
        EXPECT_EQ(std::find_if(kept.begin(), kept.end(), [](const Display& d) { return d.is_main; })->id, c.main);
    }
}

TEST(Topology, FamilyIsTheIdBeforeItsPortOrTwinNumber) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"edid-10AC-A0B1-00000000@HDMI-1", "edid-10AC-A0B1-00000000"},
        {"edid-10AC-A0B1-00000000#2", "edid-10AC-A0B1-00000000"},
        {"edid-10AC-A0B1-0000004D", "edid-10AC-A0B1-0000004D"},
        {"a@b#c", "a"},
        {"@HDMI-1", ""},
        {"", ""},
    };
    // family cuts an id at '@' or '#' (a@b#c gives a), keeps the whole id if neither appears, and
    // gives an empty family for an id that starts with '@'.
    for (const auto& [id, family] : cases) EXPECT_EQ(topology::family(id), family) << id;
}

// Wraps a bare Stage. set replaces the topology at a given time and keeps that dispatch's events;
// screen finds a connected display by id and throws std::out_of_range when it is absent.
class SetTopology : public ::testing::Test {
protected:
    Stage stage;
    std::vector<Event> events;

    void set(std::vector<Display> displays, double now) {
        events = stage.dispatch(command::SetTopology{desk(std::move(displays))}, now);
    }
    const Screen& screen(const std::string& id) {
        for (const Screen& s : stage.connected()) {
            if (s.id == id) return s;
        }
        throw std::out_of_range(id);
    }
};

TEST_F(SetTopology, UnplugAndReplugWithinFiveSecondsRestoresTheSpotlight) {
    set({display("A", 0), display("B", 1920)}, 0);
    // Unplugging the spotlit B at 1 s gives the spotlight to A and leaves a placeholder with
    // position 2 that records the spotlight. Replugging at 4 s, while live, restores B as shared
    // with its colour and the spotlight, and removes the placeholder.
    stage.dispatch(command::Spotlight{"B"}, 0);
    const std::uint32_t color = screen("B").color_index;

    set({display("A", 0)}, 1);
    EXPECT_EQ(stage.snapshot().spotlight, "A");
    ASSERT_EQ(stage.placeholders().size(), 1u);
    EXPECT_TRUE(stage.placeholders()[0].had_spotlight);
    EXPECT_EQ(stage.placeholders()[0].position, 2u);

    stage.dispatch(command::GoLive{}, 2);
    set({display("A", 0), display("B", 1920)}, 4);
    EXPECT_TRUE(screen("B").shared);
    EXPECT_EQ(screen("B").color_index, color);
    EXPECT_EQ(stage.snapshot().spotlight, "B");
    EXPECT_TRUE(stage.placeholders().empty());
}

TEST_F(SetTopology, ReplugAfterFiveSecondsIsANewDisplay) {
    set({display("A", 0), display("B", 1920)}, 0);
    stage.dispatch(command::Spotlight{"B"}, 0);
    const std::uint32_t color = screen("B").color_index;
    set({display("A", 0)}, 1);
    // The placeholder from the unplug at 1 s remains at 5.9 s and is gone at 6.0 s. Replugging
    // later while live gives B its remembered colour but neither sharing nor the spotlight.
    stage.tick(5.9);
    EXPECT_EQ(stage.placeholders().size(), 1u);
    stage.tick(6.0);
    EXPECT_TRUE(stage.placeholders().empty());

    stage.dispatch(command::GoLive{}, 6.5);
    set({display("A", 0), display("B", 1920)}, 7);
    EXPECT_FALSE(screen("B").shared) << "a display that appears on air is never shared by itself";
    EXPECT_EQ(screen("B").color_index, color);
    EXPECT_EQ(stage.snapshot().spotlight, "A");
}

TEST_F(SetTopology, DisplayConnectedOnTheSlateIsSharedUnlessWithdrawnOrNeverShare) {
    set({display("A", 0)}, 0);
    // No GoLive has been sent here, so new displays join shared; unsharing B before it was
    // connected leaves no trace, and only the never-share mark keeps C out.
    stage.dispatch(command::SetShared{"B", false}, 0);  // not connected: remembered nowhere
    stage.dispatch(command::SetNeverShare{"C", true}, 0);
    set({display("A", 0), display("B", 1920), display("C", 3840)}, 1);
    EXPECT_TRUE(screen("B").shared);
    EXPECT_FALSE(screen("C").shared);
}

// Twins are monitors the platform knows only by their ports: "T@P1", "T@P2".
TEST_F(SetTopology, ATwinOfANeverShareDisplayStaysOutUntilToldApartAndAgainWhenTwinsComeOrGo) {
    set({display("T@P1", 0), display("T@P2", 1920)}, 0);
    // Marking one twin also holds back the other, since the two cannot be told apart. Unmarking
    // and sharing T@P1 tells them apart; when both return after T@P1 left, told_apart is emptied
    // and T@P1 is held back again.
    stage.dispatch(command::SetNeverShare{"T@P2", true}, 0);
    EXPECT_TRUE(stage.is_indistinct("T@P1"));
    EXPECT_TRUE(stage.is_never_share("T@P1"));
    EXPECT_FALSE(screen("T@P1").shared);
    EXPECT_TRUE(stage.snapshot().displays[0].indistinct);

    stage.dispatch(command::SetNeverShare{"T@P1", false}, 1);
    stage.dispatch(command::SetShared{"T@P1", true}, 1);
    EXPECT_FALSE(stage.is_never_share("T@P1"));
    EXPECT_TRUE(screen("T@P1").shared);
    stage.dispatch(command::GoLive{}, 1);

    // The told-apart twin leaves: the marked one keeps its identity and its mark.
    set({display("T@P2", 1920)}, 2);
    EXPECT_TRUE(stage.is_never_share("T@P2"));
    EXPECT_FALSE(screen("T@P2").shared);
    // Back, maybe on the other's cable: nothing says which is which any more.
    set({display("T@P1", 0), display("T@P2", 1920)}, 3);
    EXPECT_TRUE(stage.is_indistinct("T@P1"));
    EXPECT_FALSE(screen("T@P1").shared);
    EXPECT_TRUE(stage.memory().told_apart.empty());
}

TEST_F(SetTopology, ASharedTwinStopsWhenAnotherTwinArrives) {
    set({display("T@P1", 0), display("T@P2", 1920)}, 0);
    stage.dispatch(command::SetNeverShare{"T@P2", true}, 0);
    stage.dispatch(command::SetNeverShare{"T@P1", false}, 0);
    stage.dispatch(command::SetShared{"T@P1", true}, 0);
    stage.dispatch(command::GoLive{}, 0);
    ASSERT_TRUE(screen("T@P1").shared);
    set({display("T@P1", 0), display("T@P2", 1920), display("T@P3", 3840)}, 1);
    EXPECT_FALSE(screen("T@P1").shared);
    EXPECT_FALSE(screen("T@P3").shared);
    EXPECT_TRUE(stage.is_indistinct("T@P3"));
}

TEST_F(SetTopology, AMarkSavedUnderAnOlderTwinNumberHoldsItsWholeFamilyBack) {
    // A mark on T#2, whose family is T, holds back every connected display of family T but not
    // U@P3.
    stage.dispatch(command::SetNeverShare{"T#2", true}, 0);
    set({display("T@P1", 0), display("T@P2", 1920), display("U@P3", 3840)}, 0);
    EXPECT_FALSE(screen("T@P1").shared);
    EXPECT_FALSE(screen("T@P2").shared);
    EXPECT_TRUE(screen("U@P3").shared);
}

TEST_F(SetTopology, FiveNewDisplaysTakeEveryColourThenTheLeastRemembered) {
    set({display("A", 0), display("B", 1920), display("C", 3840), display("D", 5760),
         display("E", 7680)},
        0);
    std::vector<std::uint32_t> colors;
    for (const Screen& s : stage.connected()) colors.push_back(s.color_index);
    // The five new displays get colours 0, 1, 2 and 3, then 0 again, and all five are remembered.
    EXPECT_EQ(colors, (std::vector<std::uint32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(stage.memory().colors.size(), 5u);
}

TEST_F(SetTopology, ColoursStayWithTheirDisplays) {
    set({display("A", 0), display("B", 1920)}, 0);
    set({display("B", 1920)}, 1);
    set({display("C", -1920), display("B", 1920)}, 10);
    // B keeps colour 1 while alone; C, connected while A's colour 0 is still remembered, gets 2,
    // and A returning gets its 0 back.
    EXPECT_EQ(screen("B").color_index, 1u);
    EXPECT_EQ(screen("C").color_index, 2u) << "A's colour is remembered, so C avoids it";
    set({display("A", 0), display("B", 1920), display("C", -1920)}, 11);
    EXPECT_EQ(screen("A").color_index, 0u);
}

TEST_F(SetTopology, NoUsableDisplayTurnsSharedOnesIntoPlaceholders) {
    set({display("A", 0), display("B", 1920)}, 0);
    stage.dispatch(command::SetShared{"B", false}, 0);
    Display broken = display("A", 0);
    broken.frame.w = nan;
    set({broken}, 1);
    EXPECT_TRUE(stage.connected().empty());
    ASSERT_EQ(stage.placeholders().size(), 1u);
    EXPECT_EQ(stage.placeholders()[0].screen.id, "A");
    EXPECT_EQ(stage.snapshot().spotlight, std::nullopt);
}

TEST_F(SetTopology, SpotlightFollowsTheDeskWithoutAutomaticMoves) {
    set({display("A", 0), display("B", 1920)}, 0);
    ASSERT_FALSE(events.empty());
    // The first list puts the spotlight on A with false as the second field; removing A moves it
    // to B with the same flag.
    EXPECT_EQ(std::get<event::SpotlightMoved>(events[0]), (event::SpotlightMoved{"A", false}));
    set({display("B", 1920)}, 1);
    EXPECT_NE(std::find(events.begin(), events.end(), Event{event::SpotlightMoved{"B", false}}),
              events.end());
}

}  // namespace
}  // namespace zoriva::core
