/*
 * Exercises the Director, which decides when the spotlight moves on its own: from clicks and keys
 * in Actions mode, from the front window in Window mode and from slow cursor travel and dwell in
 * Cursor mode. Rig stands in for the Stage, asking next_due when to poll next, advancing the clock
 * there, polling and reporting each move back through moved. Tests feed observations at chosen
 * times and compare recorded moves across delays, the typing guard, the gates, cool-downs, bounce
 * suggestions and the forget calls.
 */
#include "zoriva/core/director.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zoriva::core::director {
namespace {

struct Move {
    double at = 0;
    std::string to;

    // Times come from sums of seconds, so they match to well below a microsecond.
    bool operator==(const Move& other) const {
        // Tolerance of 1e-6 so times built from sums like 100 + 0.25 still match.
        return std::abs(at - other.at) < 1e-6 && to == other.to;
    }
};

std::ostream& operator<<(std::ostream& out, const Move& move) {
    return out << move.to << "@" << move.at;
}

// An ASSERT here ends only this helper; the calling test carries on.
void expect_due(const std::optional<double>& due, double expected) {
    ASSERT_TRUE(due.has_value()) << "nothing due, expected " << expected;
    EXPECT_NEAR(*due, expected, 1e-9);
}

// Plays the Stage's part: polls the director whenever it is due, moves the
// spotlight where it says and reports each move back.
struct Rig {
    // Spotlight on A with A, B and C eligible, live, in Actions mode.
    Rig() {
        context.spotlight = *spotlight;
        context.eligible = {"A", "B", "C"};
        context.live = true;
        context.follow = Follow::Actions;
    }

    // Lets every move due by `now` happen first, so the observation sees the spotlight as it would
    // be then; the context is returned as a copy.
    DirectorContext at(double now) {
        run_until(now);
        return context;
    }

    // Each round stops when nothing is due or it lies past t, otherwise moves the clock up to the
    // due time without going back and polls; a returned display is passed to moved with the old
    // spotlight as its source before the spotlight changes. The 64-round cap ends the loop if due
    // times keep coming without moves.
    void run_until(double t) {
        for (int round = 0; round < 64; ++round) {
            const std::optional<double> due = director.next_due(context);
            if (!due || *due > t) {
                break;
            }
            context.now = std::max(*due, context.now);
            if (const std::optional<std::string> display = director.poll(context)) {
                moves.push_back({context.now, *display});
                director.moved(spotlight, *display, context.now);
                // The owned string is replaced first and the view refreshed after, so
                // context.spotlight always views the current value.
                spotlight = *display;
                context.spotlight = *spotlight;
            }
        }
        // The clock still reaches t when nothing was due.
        context.now = std::max(t, context.now);
    }

    void click(double now, const std::string& display, ActivityKind kind = ActivityKind::Click) {
        director.observe_activity(at(now), display, kind);
    }

    void front_window(double now, const std::optional<std::string>& display) {
        director.observe_front_window(at(now), display);
    }

    void cursor(double now, const std::optional<std::string>& display, double x, double y) {
        director.observe_cursor(at(now), display, x, y);
    }

    // Samples every 0.1 s from `from` to `to` while moving `speed` points per second.
    void glide(const std::string& display, double from, double to, double speed) {
        // The 1e-9 slack keeps the last sample despite float drift: 110 to 111 at speed 100 gives
        // 11 samples, x from 0 to 100 in steps of 10.
        for (int i = 0; from + 0.1 * i <= to + 1e-9; ++i) {
            cursor(from + 0.1 * i, display, speed * 0.1 * i, 100);
        }
    }

    Director director;
    std::optional<std::string> spotlight = "A";  // owns what context.spotlight views
    DirectorContext context;
    std::vector<Move> moves;
};

class DirectorTest : public ::testing::Test, protected Rig {};

TEST_F(DirectorTest, ActionsMoveAfterTheDelayAndRepeatsDoNotPostpone) {
    click(100, "B");
    // The repeat at 100.2 does not push the move from 100.25 to 100.45.
    click(100.2, "B");
    run_until(101);
    EXPECT_EQ(moves, (std::vector<Move>{{100.25, "B"}}));
}

TEST_F(DirectorTest, ActionsClickOnTheSpotlightCancelsThePendingMove) {
    click(100, "B");
    // Clicking back on the spotlight before 100.25 drops the pending move to B.
    click(100.1, "A");
    run_until(105);
    EXPECT_TRUE(moves.empty());
}

TEST_F(DirectorTest, ActionsOnDisplaysThatAreNotEligibleAreIgnored) {
    context.eligible = {"A", "B"};
    click(100, "C");
    run_until(105);
    EXPECT_TRUE(moves.empty());
}

TEST(DirectorTyping, TypingOnTheSpotlightHoldsMovesAwayInEveryMode) {
    for (const Follow follow : {Follow::Actions, Follow::Window, Follow::Cursor}) {
        Rig rig;
        rig.context.follow = follow;
        rig.cursor(90, "A", 0, 0);
        rig.glide("B", 99.2, 99.9, 100);  // the cursor alone would move at 100.4
        // A key on spotlight A at 100 holds every kind of evidence back until 101.5, where click,
        // window and glide together give one move to B.
        rig.click(100, "A", ActivityKind::Key);
        rig.click(100.1, "B");
        rig.front_window(100.1, "B");
        rig.run_until(102);
        EXPECT_EQ(rig.moves, (std::vector<Move>{{101.5, "B"}})) << follow;
    }
}

TEST_F(DirectorTest, TypingGuardIsSetEvenWhenNotLive) {
    context.live = false;
    // Observed while not live, the key still delays the click's move from 100.35 to 101.5.
    click(100, "A", ActivityKind::Key);
    context.live = true;
    click(100.1, "B");
    run_until(102);
    EXPECT_EQ(moves, (std::vector<Move>{{101.5, "B"}}));
}

TEST_F(DirectorTest, WindowMovesAtTheNextPollSubjectToCooldown) {
    context.follow = Follow::Window;
    front_window(100, "B");
    run_until(100);
    // B moves at the poll at 100; C, seen at 101, waits for the 3 s cool-down and moves at 103.
    front_window(101, "C");
    run_until(110);
    EXPECT_EQ(moves, (std::vector<Move>{{100, "B"}, {103, "C"}}));
}

TEST(DirectorWindow, WindowOnTheSpotlightOrUnknownDropsTheCandidate) {
    for (const std::optional<std::string>& dropping :
         {std::optional<std::string>("A"), std::optional<std::string>()}) {
        Rig rig;
        rig.context.follow = Follow::Window;
        // While the mouse is held, B cannot move; a front window on A or on no display then drops
        // it before release.
        rig.context.mouse_down = true;
        rig.front_window(100, "B");
        rig.front_window(100.5, dropping);
        rig.context.mouse_down = false;
        rig.run_until(110);
        EXPECT_TRUE(rig.moves.empty()) << dropping.value_or("none");
    }
}

TEST_F(DirectorTest, CursorNeedsSlowTravelAndDwell) {
    context.follow = Follow::Cursor;
    cursor(100, "A", 0, 0);
    glide("B", 110, 111, 100);  // arrives at 110, 10 points per sample, 40 by 110.4
    EXPECT_TRUE(moves.empty());
    run_until(120);
    // Dwell of 1.2 s from the start of slow travel at 110.
    EXPECT_EQ(moves, (std::vector<Move>{{111.2, "B"}}));
}

TEST_F(DirectorTest, CursorMovesOnceTheRestOfTheDwellHasPassedSinceItsLastMove) {
    context.follow = Follow::Cursor;
    cursor(100, "A", 0, 0);
    glide("B", 110, 110.5, 100);    // 0.5 s and 50 points of slow motion
    cursor(110.6, "B", 5000, 100);  // a fling: 0.7 s of dwell still to go from here
    run_until(120);
    // 0.5 s of slow travel before the fling plus 0.7 s after it gives 111.3.
    EXPECT_EQ(moves, (std::vector<Move>{{111.3, "B"}}));
}

TEST_F(DirectorTest, CursorFlungFasterThanTheSpeedLimitDoesNotCount) {
    context.follow = Follow::Cursor;
    cursor(100, "A", 0, 0);
    // At 1000 points per second every sample is too fast, so no dwell builds up and nothing even
    // becomes due.
    glide("B", 110, 112, 1000);
    run_until(120);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(director.next_due(context), std::nullopt);
}

TEST_F(DirectorTest, CursorArrivalWaitsButTheFirstSampleIsSettledAtOnce) {
    context.follow = Follow::Cursor;
    // The very first cursor sample counts as settled on B, but nothing is due until the cursor
    // travels; 1.2 s of gliding from 100 then moves at 101.2.
    cursor(100, "B", 0, 0);
    EXPECT_EQ(director.next_due(context), std::nullopt) << "settled on B, but no travel yet";
    glide("B", 100, 100.5, 100);
    run_until(102);
    EXPECT_EQ(moves, (std::vector<Move>{{101.2, "B"}}));

    Rig arrived;
    arrived.context.follow = Follow::Cursor;
    arrived.cursor(100, "A", 0, 0);
    arrived.cursor(100, "B", 0, 0);
    // Arriving from A at 100 makes 100.4 due; a poll at 100.3 is early, returns nothing and leaves
    // 100.4 due.
    expect_due(arrived.director.next_due(arrived.context), 100.4);
    arrived.context.now = 100.3;
    EXPECT_EQ(arrived.director.poll(arrived.context), std::nullopt);
    expect_due(arrived.director.next_due(arrived.context), 100.4);
}

TEST_F(DirectorTest, CursorPassingThroughADisplayStartsItsArrivalAgain) {
    context.follow = Follow::Cursor;
    cursor(100, "A", 0, 0);
    cursor(101, "B", 0, 0);
    cursor(101.2, "C", 0, 0);
    // Entering C at 101.2 restarts the arrival, due 0.4 s later at 101.6; returning to the
    // spotlight clears it.
    expect_due(director.next_due(context), 101.6);
    cursor(101.3, "A", 0, 0);
    EXPECT_EQ(director.next_due(context), std::nullopt) << "back on the spotlight";
}

// A named change to the rig that must stop every automatic move.
struct Gate {
    const char* name;
    void (*apply)(Rig&);
};

// Lets gtest show the gate's name for a failing parameter.
void PrintTo(const Gate& gate, std::ostream* out) {
    *out << gate.name;
}

class DirectorGates : public ::testing::TestWithParam<Gate> {};

INSTANTIATE_TEST_SUITE_P(
    All, DirectorGates,
    ::testing::Values(Gate{"MouseDown", [](Rig& rig) { rig.context.mouse_down = true; }},
                    Gate{"Locked", [](Rig& rig) { rig.context.locked = true; }},
                    Gate{"NotLive", [](Rig& rig) { rig.context.live = false; }},
                    Gate{"ManualHoldOff", [](Rig& rig) { rig.director.manual_override(100); }}),
    [](const ::testing::TestParamInfo<Gate>& info) { return info.param.name; });

// Evidence for `follow` from 101 on, then the clock runs to 115.
std::vector<Move> moves_with(Follow follow, void (*gate)(Rig&)) {
    // Evidence for all three modes is sent every time, so the chosen mode alone decides what
    // moves.
    Rig rig;
    rig.context.follow = follow;
    rig.run_until(100);
    if (gate) {
        gate(rig);
    }
    rig.click(101, "B");
    rig.front_window(101, "B");
    rig.cursor(101, "A", 0, 0);
    rig.glide("B", 102, 103.5, 100);
    rig.run_until(115);
    return rig.moves;
}

TEST_P(DirectorGates, NoAutomaticMoveInAnyMode) {
    for (const Follow follow : {Follow::Actions, Follow::Window, Follow::Cursor}) {
        // The ungated run must move, so an empty gated result is due to the gate; ManualHoldOff
        // starts at 100 and outlasts 115.
        ASSERT_FALSE(moves_with(follow, nullptr).empty()) << follow;
        EXPECT_EQ(moves_with(follow, GetParam().apply), std::vector<Move>{}) << follow;
    }
}

TEST_F(DirectorTest, CandidateWaitsForTheMouseButton) {
    // While the button is down the candidate waits; the first poll after release, at 105, performs
    // it.
    context.mouse_down = true;
    click(100, "B");
    run_until(105);
    EXPECT_TRUE(moves.empty());
    context.mouse_down = false;
    run_until(106);
    EXPECT_EQ(moves, (std::vector<Move>{{105, "B"}}));
}

TEST_F(DirectorTest, ManualHoldOffEndsAfterTwentySeconds) {
    // Hold-off lasts until 120; the click at 119.9 is dropped, since a kept candidate would have
    // moved at 120.15 rather than 120.25.
    director.manual_override(100);
    click(119.9, "B");
    run_until(119.99);
    EXPECT_TRUE(moves.empty());
    click(120, "B");
    run_until(121);
    EXPECT_EQ(moves, (std::vector<Move>{{120.25, "B"}}));
}

TEST_F(DirectorTest, CooldownsAfterAMoveAndAfterABounce) {
    click(100, "B");  // A -> B at 100.25
    click(101, "C");  // B -> C waits out the 3 s cool-down
    click(104, "B");  // C -> B reverses B -> C: a bounce, then 8 s of cool-down
    click(107, "A");  // B -> A breaks the pattern
    run_until(130);
    // Each move waits out the cool-down of the one before: 3 s normally, 8 s after the bounce at
    // 106.25, hence 114.25.
    EXPECT_EQ(moves,
              (std::vector<Move>{{100.25, "B"}, {103.25, "C"}, {106.25, "B"}, {114.25, "A"}}));
}

TEST_F(DirectorTest, BouncingBackAndForthSuggestsSplit) {
    // A to B, back to A and to B again suggests the pair; the third move waits 8 s after the
    // bounce at 4.25.
    click(0, "B");
    click(4, "A");
    click(5, "B");
    run_until(13);
    EXPECT_EQ(moves, (std::vector<Move>{{0.25, "B"}, {4.25, "A"}, {12.25, "B"}}));
    EXPECT_EQ(director.suggestion(), (BouncePair{"A", "B"}));

    click(30, "C");
    run_until(31);
    EXPECT_EQ(moves.back(), (Move{30.25, "C"}));
    EXPECT_EQ(director.suggestion(), std::nullopt) << "a move elsewhere breaks the pattern";
}

TEST(Director, BounceCountingAcrossMoves) {
    struct Step {
        std::optional<std::string> from;
        std::string to;
        double at;
        bool suggests;
    };
    // Moves at 0, 4 and 13 suggest; at 0, 10 and 19 they do not; the suggestion lasts through a
    // further bounce and ends on a move to C; a first move with no source is not a leg.
    const std::vector<std::vector<Step>> histories = {
        {{"A", "B", 0, false}, {"B", "A", 4, false}, {"A", "B", 13, true}},
        {{"A", "B", 0, false}, {"B", "A", 10, false}, {"A", "B", 19, false}},
        {{"A", "B", 0, false},
         {"B", "A", 4, false},
         {"A", "B", 13, true},
         {"B", "A", 20, true},
         {"A", "C", 25, false}},
        {{std::nullopt, "B", 0, false}, {"B", "A", 4, false}, {"A", "B", 13, false}},
    };
    for (const auto& history : histories) {
        Director director;
        for (const Step& step : history) {
            director.moved(step.from, step.to, step.at);
            ASSERT_EQ(director.suggestion().has_value(), step.suggests)
                << step.to << "@" << step.at;
        }
    }
}

// Director whose last three moves already suggest the A and B pair.
Director bounced() {
    Director director;
    director.moved("A", "B", 0);
    director.moved("B", "A", 4);
    director.moved("A", "B", 13);
    return director;
}

TEST(Director, ForgettingDropsCandidatesAndSuggestions) {
    const DirectorContext live{"B", {"A", "B", "C"}, 50, Follow::Actions, true, false, false};
    struct Case {
        const char* name;
        void (*forget)(Director&);
        bool keeps_candidate;
        bool keeps_suggestion;
    };
    // Forgetting C drops the candidate but keeps the A-B suggestion, forgetting A does the
    // reverse, forget_cursor keeps both for a click candidate, and manual_override and stand_down
    // drop both.
    const Case cases[] = {
        {"forget_display C", [](Director& d) { d.forget_display("C"); }, false, true},
        {"forget_display A", [](Director& d) { d.forget_display("A"); }, true, false},
        {"clear_suggestion", [](Director& d) { d.clear_suggestion(); }, true, false},
        {"forget_evidence", [](Director& d) { d.forget_evidence(); }, false, true},
        {"forget_cursor", [](Director& d) { d.forget_cursor(); }, true, true},
        {"manual_override", [](Director& d) { d.manual_override(0); }, false, false},
        {"stand_down", [](Director& d) { d.stand_down(); }, false, false},
    };
    for (const Case& c : cases) {
        Director director = bounced();
        director.observe_activity(live, "C", ActivityKind::Click);
        ASSERT_TRUE(director.next_due(live).has_value());
        ASSERT_TRUE(director.suggestion().has_value());
        c.forget(director);
        EXPECT_EQ(director.next_due(live).has_value(), c.keeps_candidate) << c.name;
        EXPECT_EQ(director.suggestion().has_value(), c.keeps_suggestion) << c.name;
    }
}

TEST(Director, StandDownClearsCooldownsAndHoldOffs) {
    DirectorContext live{"A", {"A", "B"}, 10, Follow::Actions, true, false, false};
    Director director;
    // Hold-off to 20, cool-down to 12 and typing guard to 11.5 are all cleared by stand_down,
    // leaving the plain 0.25 s delay.
    director.manual_override(0);
    director.moved("A", "B", 9);
    director.observe_activity(live, "A", ActivityKind::Key);
    director.stand_down();
    director.observe_activity(live, "B", ActivityKind::Click);
    expect_due(director.next_due(live), 10.25);
}

TEST(Director, ManualOverrideKeepsCooldownAndTypingGuard) {
    DirectorContext live{"A", {"A", "B"}, 10, Follow::Actions, true, false, false};
    Director director;
    director.observe_activity(live, "A", ActivityKind::Key);  // guard until 11.5
    director.moved("A", "B", 9);                              // cool-down until 12
    director.manual_override(-15);                            // hold-off over by 5
    director.observe_activity(live, "B", ActivityKind::Click);
    // Due is the latest remaining limit: max(10.25, 11.5, 12) = 12.
    expect_due(director.next_due(live), 12);
}

TEST(Director, CursorMustSettleAfreshOnADisplayThatBecameEligible) {
    Rig rig;
    rig.context.follow = Follow::Cursor;
    rig.cursor(0, "A", 0, 0);
    rig.cursor(1, "B", 0, 0);
    // C becoming eligible leaves the arrival on B due at 1.4; B becoming eligible again clears it,
    // so the cursor must settle afresh.
    rig.director.display_became_eligible("C");
    expect_due(rig.director.next_due(rig.context), 1.4);
    rig.director.display_became_eligible("B");
    EXPECT_EQ(rig.director.next_due(rig.context), std::nullopt);

    rig.cursor(2, "A", 0, 0);
    rig.cursor(2, "B", 0, 0);
    expect_due(rig.director.next_due(rig.context), 2.4);
    rig.director.forget_cursor();
    EXPECT_EQ(rig.director.next_due(rig.context), std::nullopt);
}

TEST(Director, CursorWithoutADisplayOrAFinitePositionDropsEvidence) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const struct {
        std::optional<std::string> display;
        double x;
        double y;
    } cases[] = {{std::nullopt, 0, 0}, {"B", nan, 0}, {"B", 0, inf}};
    for (const auto& c : cases) {
        Rig rig;
        rig.context.follow = Follow::Cursor;
        rig.cursor(0, "A", 0, 0);
        rig.cursor(1, "B", 0, 0);
        ASSERT_TRUE(rig.director.next_due(rig.context).has_value());
        // No display, a NaN x or an infinite y each drop the pending arrival on B.
        rig.cursor(1, c.display, c.x, c.y);
        EXPECT_EQ(rig.director.next_due(rig.context), std::nullopt) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace zoriva::core::director
