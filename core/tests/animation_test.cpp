/*
 * Checks the spring and the Animator against fixed numbers. Settle times per Motion come in closed
 * form, a seeded random run shows that re-aimed springs approach without overshoot or reversal,
 * and non-finite input is absorbed. The Animator tests cover identical retargets, cuts, tiles that
 * lose their target and then fade or revive, and ghosts as separate tiles. They also cover lift
 * depth, capture density while shrinking, and freezing through stilled.
 */
#include "zoriva/core/animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zoriva::core::animation {
namespace {

// Settle times are sampled at this step, so they are checked to within one step.
constexpr double step = 0.001;  // sampling step, seconds
constexpr Rect whole{0, 0, 1, 1};
// Every target's desk frame; capture density is measured against it.
constexpr Rect desk{0, 0, 1000, 500};

// Full source rect and the shared desk frame, so only display, position and ghost vary between
// targets.
Target target(std::string display, Rect dst, bool ghost = false) {
    Target t;
    t.display = std::move(display);
    t.ghost = ghost;
    t.desk_frame = desk;
    t.dst = dst;
    t.src = whole;
    return t;
}

const Actor& find(const Animator& animator, const std::string& display, bool ghost = false) {
    for (const Actor& actor : animator.actors()) {
        if (actor.display == display && actor.ghost == ghost) {
            return actor;
        }
    }
    // A failure is recorded and a static default actor is returned, so the caller still gets a
    // valid reference and the test carries on.
    ADD_FAILURE() << "no actor for " << display;
    static const Actor none;
    return none;
}

// The first sampled instant after `from` at which the actor is settled.
double settle_time(const Actor& actor, double from) {
    // Gives infinity when the actor has not settled within 5 seconds, which fails any EXPECT_NEAR
    // on it.
    for (double t = from; t < from + 5; t += step) {
        if (actor.is_settled(t)) {
            return t - from;
        }
    }
    return std::numeric_limits<double>::infinity();
}

struct SettleCase {
    Motion reason;
    double move_seconds;  // 1000 px move settling within 0.5 px
    double fade_seconds;  // 0 to 1 fade settling within 0.002
};

// Names the parameter by its Motion in test output.
void PrintTo(const SettleCase& c, std::ostream* out) {
    *out << c.reason;
}

class SettleTimes : public ::testing::TestWithParam<SettleCase> {};

// Solutions of (1 + ωτ)·e^(−ωτ) = ε / distance with ω = 2π / response.
INSTANTIATE_TEST_SUITE_P(Reasons, SettleTimes,
                         ::testing::Values(SettleCase{Motion::Move, 0.7161, 0.6060},
                                         SettleCase{Motion::Change, 0.8752, 0.7407},
                                         SettleCase{Motion::Enter, 0.5570, 0.4714},
                                         SettleCase{Motion::Reframe, 0.7161, 0.6060}),
                         [](const ::testing::TestParamInfo<SettleCase>& info) {
                             std::ostringstream name;
                             name << info.param.reason;
                             return name.str();
                         });

TEST_P(SettleTimes, MoveAndFadeSettleWhenExpected) {
    const SettleCase c = GetParam();
    Animator animator;
    // A Cut first places A at rest. The second retarget moves A by 1000 and brings in B, which
    // fades in from 0. Move and Reframe share response 0.45, hence their equal rows.
    animator.retarget({target("A", {0, 0, 400, 200})}, Motion::Cut, 0);
    animator.retarget({target("A", {1000, 0, 400, 200}), target("B", {0, 300, 400, 200})}, c.reason,
                      10);

    const Actor& moving = find(animator, "A");
    // A lands within a step of the expected time. One step earlier it is under 1 away, and one
    // step later it is exactly at 1000, once settled.
    EXPECT_NEAR(settle_time(moving, 10), c.move_seconds, step + 0.0001);
    EXPECT_LT(std::abs(moving.dst.x.value(10 + c.move_seconds - step) - 1000), 1.0);
    EXPECT_EQ(moving.pose(10 + c.move_seconds + step).dst.x, 1000);

    const Actor& fading = find(animator, "B");
    EXPECT_EQ(fading.pose(10).opacity, 0);
    EXPECT_NEAR(settle_time(fading, 10), c.fade_seconds, step + 0.0001);
    // Every fade time here is shorter than its move time, so nothing animates once the move is
    // done.
    EXPECT_FALSE(animator.is_animating(10 + c.move_seconds + step));
}

TEST(Spring, ReaimedSpringNeverOvershootsNorReverses) {
    // A fixed seed keeps the 500 random aims reproducible. The responses cycle through three
    // values.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> place(-1000, 1000);
    std::uniform_real_distribution<double> pause(0, 0.4);
    const double responses[] = {0.35, 0.45, 0.55};

    Spring spring = Spring::at_rest(0);
    double now = 0;
    for (int aim = 0; aim < 500; ++aim) {
        const double before = spring.value(now);
        spring.aim(place(random), responses[aim % 3], 0.5, now);
        // When the target is farther than the 0.5 threshold, aiming must not move the value at
        // that instant. Within the threshold, the spring lands on the target at once.
        if (std::abs(spring.target - before) > 0.5) {
            ASSERT_EQ(spring.value(now), before) << "jumped at aim " << aim;
        } else {
            ASSERT_EQ(spring.value(now), spring.target) << "within the threshold it lands at once";
        }

        const double until = now + pause(random);
        // Between aims, the gap to the target may shrink but must never change sign or grow.
        double gap = spring.value(now) - spring.target;
        for (double t = now + step; t <= until; t += step) {
            const double next = spring.value(t) - spring.target;
            ASSERT_FALSE(next * gap < 0) << "crossed the target at aim " << aim << " " << spring;
            ASSERT_LE(std::abs(next), std::abs(gap)) << "reversed at aim " << aim << " " << spring;
            gap = next;
        }
        now = until;
    }
}

TEST(Spring, ReaimKeepsOnlyVelocityTowardTheNewTarget) {
    Spring spring = Spring::at_rest(0);
    spring.aim(1000, 0.45, 0.5, 0);
    const double t = 0.1;
    const double position = spring.value(t);
    const double speed = spring.velocity(t);
    ASSERT_GT(speed, 0);

    // Copies of a spring moving at speed are re-aimed. Behind it, the velocity drops to zero. Far
    // ahead, the speed is kept. One ahead with a tight threshold, the speed is capped at ω × 1, so
    // it never passes the new target.
    Spring behind = spring;
    behind.aim(position - 100, 0.45, 0.5, t);
    EXPECT_EQ(behind.velocity(t), 0) << "turns back from rest";

    Spring far_ahead = spring;
    far_ahead.aim(position + 5000, 0.45, 0.5, t);
    EXPECT_NEAR(far_ahead.velocity(t), speed, 1e-9) << "keeps its speed";

    Spring just_ahead = spring;
    // The 0.01 threshold keeps the gap of one from snapping straight to the target.
    just_ahead.aim(position + 1, 0.45, 0.01, t);
    EXPECT_NEAR(just_ahead.velocity(t), angular_frequency(0.45), 1e-9)
        << "capped at omega times the one pixel left";
    for (double later = t; later < t + 1; later += step) {
        ASSERT_LE(just_ahead.value(later), position + 1);
    }
}

TEST(Spring, AbsorbsValuesThatAreNotFinite) {
    Spring spring = Spring::at_rest(5);
    // A non-finite target is ignored and leaves the spring exactly as it was.
    spring.aim(std::nan(""), 0.45, 0.5, 1);
    EXPECT_EQ(spring, Spring::at_rest(5));
    spring.aim(std::numeric_limits<double>::infinity(), 0.45, 0.5, 1);
    EXPECT_EQ(spring, Spring::at_rest(5));

    spring.aim(10, std::nan(""), 0.5, 1);  // NaN response: the fastest spring
    EXPECT_TRUE(spring.settled(1.1));
    EXPECT_EQ(spring.value(1.1), 10);

    // Built directly with a NaN field, this spring must report settled and yield 1 rather than
    // NaN.
    Spring broken{1, 0, std::nan(""), 0, 10, 0, 0.5};
    EXPECT_TRUE(broken.settled(0.5)) << "a NaN displacement counts as settled";
    EXPECT_EQ(broken.value(0.5), 1);
}

TEST(Animator, IdenticalTargetsDisturbNothing) {
    const std::vector<Target> first = {target("A", {0, 0, 400, 200}),
                                       target("B", {500, 0, 400, 200})};
    const std::vector<Target> second = {target("A", {600, 100, 800, 400}),
                                        target("A", {100, 0, 200, 100}, true),
                                        target("B", {0, 0, 300, 150})};
    Animator animator;
    animator.retarget(first, Motion::Cut, 0);
    animator.retarget(second, Motion::Move, 1);
    // Snapshot of the actors mid-move. Retargeting with identical targets under any other reason
    // must leave them equal, so the reason alone never restarts a spring.
    const std::vector<Actor> in_flight = animator.actors();

    for (const Motion reason : {Motion::Change, Motion::Enter, Motion::Reframe}) {
        animator.retarget(second, reason, 1.2);
        EXPECT_EQ(animator.actors(), in_flight) << reason;
    }
}

TEST(Animator, CutJumpsToTargetsAndDropsTheRest) {
    Animator animator;
    animator.retarget({target("A", {0, 0, 400, 200}), target("B", {500, 0, 400, 200}),
                       target("C", {0, 300, 400, 200})},
                      Motion::Cut, 0);
    animator.retarget({target("A", {900, 0, 400, 200}), target("B", {500, 0, 400, 200})},
                      Motion::Move, 1);  // A moving, C leaving
    ASSERT_EQ(animator.actors().size(), 3u);

    const std::vector<Target> targets = {target("B", {0, 0, 100, 50}),
                                         target("A", {10, 10, 100, 50}),
                                         target("D", {200, 0, 100, 50})};
    // Cut puts the actors in target order, drops C, adds D, and places each exactly at its target,
    // fully opaque and settled.
    animator.retarget(targets, Motion::Cut, 1.1);

    ASSERT_EQ(animator.actors().size(), 3u);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Actor& actor = animator.actors()[i];
        EXPECT_EQ(actor.display, targets[i].display);
        EXPECT_EQ(actor.pose(1.1), (Pose{targets[i].dst, whole, 1.0, 0.0, true})) << actor;
        EXPECT_FALSE(actor.leaving);
    }
    EXPECT_FALSE(animator.is_animating(1.1));
}

TEST(Animator, TileWithoutTargetFadesWhereItStandsAndRevivesFromItsOpacity) {
    Animator animator;
    animator.retarget({target("A", {0, 0, 400, 200}), target("B", {500, 0, 400, 200})}, Motion::Cut,
                      0);
    animator.retarget({target("A", {0, 0, 400, 200}), target("B", {900, 0, 400, 200})},
                      Motion::Move, 1);
    // Where B stands mid-move at 1.1; when its target disappears, it freezes at this spot.
    const Rect stop = find(animator, "B").dst.value(1.1);

    animator.retarget({target("A", {0, 0, 400, 200})}, Motion::Change, 1.1);
    ASSERT_EQ(animator.actors().size(), 2u);
    EXPECT_EQ(animator.actors()[0].display, "B") << "leaving actors come first";
    const Actor& leaving = animator.actors()[0];
    EXPECT_TRUE(leaving.leaving);
    EXPECT_EQ(leaving.pose(1.3).dst, stop);
    // B keeps its frozen position and has faded only partway by 1.3.
    const double faded = leaving.pose(1.3).opacity;
    EXPECT_GT(faded, 0.1);
    EXPECT_LT(faded, 0.9);

    // Reviving picks up from the faded opacity and the stopped position, then moves and fades in.
    // By 3 it is fully opaque at its new place.
    animator.retarget({target("A", {0, 0, 400, 200}), target("B", {0, 300, 400, 200})},
                      Motion::Change, 1.3);
    const Actor& revived = find(animator, "B");
    EXPECT_FALSE(revived.leaving);
    EXPECT_EQ(revived.pose(1.3).opacity, faded);
    EXPECT_EQ(revived.pose(1.3).dst, stop);
    EXPECT_GT(revived.pose(1.4).opacity, faded);
    EXPECT_EQ(revived.pose(3).opacity, 1.0);
    EXPECT_EQ(revived.pose(3).dst, (Rect{0, 300, 400, 200}));
}

TEST(Animator, FinishedFadeOutStopsCountingAndIsDroppedAtNextRetarget) {
    Animator animator;
    animator.retarget({target("A", {0, 0, 400, 200}), target("B", {500, 0, 400, 200})}, Motion::Cut,
                      0);
    // B's fade starts at 1 and is over by 2. From then it no longer counts as animating, though it
    // stays among the actors.
    animator.retarget({target("A", {0, 0, 400, 200})}, Motion::Change, 1);
    EXPECT_TRUE(animator.is_animating(1.5));
    EXPECT_FALSE(animator.is_animating(2));
    EXPECT_TRUE(animator.actors()[0].faded_out(2));

    // A retarget removes a leaving actor only once its fade has finished at the retarget time.
    animator.retarget({target("A", {0, 0, 400, 200})}, Motion::Change, 1.5);
    EXPECT_EQ(animator.actors().size(), 2u) << "still fading at 1.5";
    animator.retarget({target("A", {0, 0, 400, 200})}, Motion::Change, 2);
    EXPECT_EQ(animator.actors().size(), 1u);
}

TEST(Animator, GhostAndSpotlightOfOneDisplayAreSeparateTiles) {
    Animator animator;
    // Actors are keyed by display and ghost flag. Moving A's ghost leaves A settled, and dropping
    // the ghost's target makes only the ghost leave.
    animator.retarget({target("A", {0, 0, 800, 400}), target("A", {900, 0, 100, 50}, true)},
                      Motion::Cut, 0);
    animator.retarget({target("A", {0, 0, 800, 400}), target("A", {900, 100, 100, 50}, true)},
                      Motion::Move, 1);
    EXPECT_TRUE(find(animator, "A").is_settled(1.1));
    EXPECT_FALSE(find(animator, "A", true).is_settled(1.1));

    animator.retarget({target("A", {0, 0, 800, 400})}, Motion::Change, 1.1);
    EXPECT_TRUE(find(animator, "A", true).leaving);
    EXPECT_FALSE(find(animator, "A").leaving);
}

TEST(Animator, CutAndCutLeavingRemoveOneDisplay) {
    Animator animator;
    animator.retarget({target("A", {0, 0, 800, 400}), target("A", {900, 0, 100, 50}, true),
                       target("B", {900, 100, 100, 50})},
                      Motion::Cut, 0);
    animator.retarget({target("A", {0, 0, 800, 400}), target("B", {900, 100, 100, 50})},
                      Motion::Change, 1);  // A's ghost leaving

    // On a copy, cut_leaving removes only A's leaving ghost; cut removes every actor of A.
    Animator only_leaving = animator;
    only_leaving.cut_leaving("A");
    ASSERT_EQ(only_leaving.actors().size(), 2u);
    EXPECT_FALSE(only_leaving.actors()[0].leaving);

    animator.cut("A");
    ASSERT_EQ(animator.actors().size(), 1u);
    EXPECT_EQ(animator.actors()[0].display, "B");
}

TEST(Actor, LiftedTileStaysOnTopUntilItLands) {
    Target lifted = target("A", {100, 100, 800, 400});
    lifted.lifted = true;
    Animator animator;
    animator.retarget({lifted, target("B", {0, 0, 400, 200})}, Motion::Cut, 0);
    // A lifted tile sits at depth 2 and the others at 0. When the lift ends with a move, A is
    // raised to depth 1 while moving and drops to 0 once settled. Lifting it again clears raised.
    EXPECT_EQ(find(animator, "A").depth(0), 2);
    EXPECT_EQ(find(animator, "B").depth(0), 0);

    animator.retarget({target("A", {0, 300, 400, 200}), target("B", {0, 0, 400, 200})},
                      Motion::Change, 1);
    const Actor& returning = find(animator, "A");
    EXPECT_TRUE(returning.raised);
    EXPECT_EQ(returning.depth(1.2), 1);
    EXPECT_EQ(returning.depth(3), 0);

    animator.retarget({lifted, target("B", {0, 0, 400, 200})}, Motion::Move, 1.2);
    EXPECT_FALSE(find(animator, "A").raised);
    EXPECT_EQ(find(animator, "A").depth(1.3), 2);
}

TEST(Actor, LiftEndingInPlaceDoesNotRaise) {
    Target lifted = target("A", {0, 300, 400, 200});
    lifted.lifted = true;
    Animator animator;
    animator.retarget({lifted}, Motion::Cut, 0);
    // The lift ends where the tile already is, so there is no move and no raise.
    animator.retarget({target("A", {0, 300, 400, 200})}, Motion::Change, 1);
    EXPECT_FALSE(find(animator, "A").raised);
    EXPECT_EQ(find(animator, "A").depth(1), 0);
}

TEST(Actor, ShrinkingTileHoldsItsCaptureDensityUntilItLands) {
    // Desk 1000 × 500 points: a 1000-pixel-wide tile covers one pixel per point.
    Animator animator;
    animator.retarget({target("A", {0, 0, 1000, 500})}, Motion::Cut, 0);
    EXPECT_DOUBLE_EQ(find(animator, "A").capture_density(0), 1.0);

    // Shrinking keeps the density the tile had (1.0) until it settles, then drops to 300/1000.
    // Growing to 800 gives 0.8 at once.
    animator.retarget({target("A", {0, 0, 300, 150})}, Motion::Move, 1);
    const Actor& shrinking = find(animator, "A");
    for (const double t : {1.0, 1.3, 1.6}) {
        ASSERT_FALSE(shrinking.is_settled(t));
        EXPECT_DOUBLE_EQ(shrinking.capture_density(t), 1.0) << t;
    }
    EXPECT_DOUBLE_EQ(shrinking.capture_density(3), 0.3);

    animator.retarget({target("A", {0, 0, 800, 400})}, Motion::Move, 3);
    EXPECT_DOUBLE_EQ(find(animator, "A").capture_density(3), 0.8)
        << "growing asks for more at once";

    animator.retarget({}, Motion::Change, 3.2);
    const Actor& leaving = animator.actors()[0];
    // A tile that loses its target holds the density of the width it stopped at.
    const double stopped = leaving.dst.value(3.2).w / 1000;
    EXPECT_DOUBLE_EQ(leaving.capture_density(3.3), stopped);
}

TEST(Actor, DensityOfDegenerateRectsIsZero) {
    struct Case {
        Rect dst;
        Rect src;
        Rect desk;
        double expected;
    };
    const double nan = std::nan("");
    // In the first row, a dst 500 wide showing half the source of a 1000-wide desk gives 500 /
    // (0.5 × 1000) = 1. A zero source width, an empty dst or desk, NaN and negative sizes all give
    // 0 instead of infinity or NaN.
    const Case cases[] = {
        {{0, 0, 500, 500}, {0, 0, 0.5, 1}, {0, 0, 1000, 500}, 1.0},
        {{0, 0, 500, 100}, {0, 0, 1, 1}, {0, 0, 1000, 500}, 0.5},
        {{0, 0, 500, 500}, {0, 0, 0, 1}, {0, 0, 1000, 500}, 0},
        {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1000, 500}, 0},
        {{0, 0, 500, 500}, {0, 0, 1, 1}, {0, 0, 0, 0}, 0},
        {{0, 0, 500, nan}, {0, 0, 1, 1}, {0, 0, 1000, 500}, 0},
        {{0, 0, -500, -500}, {0, 0, 1, 1}, {0, 0, 1000, 500}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(density(c.dst, c.src, c.desk), c.expected) << c.dst << " " << c.src;
    }
}

TEST(Animator, StilledFreezesEveryTileAsItIsAndDropsFinishedFades) {
    Animator animator;
    animator.retarget({target("A", {0, 0, 400, 200}), target("B", {500, 0, 400, 200}),
                       target("C", {0, 300, 400, 200})},
                      Motion::Cut, 0);
    animator.retarget({target("A", {0, 0, 400, 200})}, Motion::Change, 1);  // B, C leaving
    animator.retarget({target("A", {0, 0, 400, 200}), target("C", {0, 300, 400, 200})},
                      Motion::Change, 2.5);  // B's fade done and dropped; C revived
    animator.retarget({target("A", {900, 0, 400, 200}), target("C", {0, 300, 400, 200})},
                      Motion::Change, 2.6);
    animator.retarget({target("A", {900, 0, 400, 200})}, Motion::Change, 2.7);  // C leaving again

    const double now = 2.75;
    // Each stilled actor holds its current pose, marked settled, from then on, with leaving and
    // raised cleared. B's finished fade is already gone, leaving C and A.
    const std::vector<Actor> still = animator.stilled(now);
    ASSERT_EQ(still.size(), 2u);
    for (std::size_t i = 0; i < still.size(); ++i) {
        const Actor& live = animator.actors()[i];
        const Actor& frozen = still[i];
        EXPECT_EQ(frozen.display, live.display);
        Pose expected = live.pose(now);
        expected.settled = true;
        EXPECT_EQ(frozen.pose(now), expected);
        EXPECT_EQ(frozen.pose(now + 10), expected);
        EXPECT_FALSE(frozen.leaving);
        EXPECT_FALSE(frozen.raised);
    }
    // Leaving actors come first, so still[0] is C.
    EXPECT_GT(still[0].pose(now).opacity, 0.01) << "C stays half faded";
    EXPECT_LT(still[0].pose(now).opacity, 0.99);

    animator.retarget({target("A", {900, 0, 400, 200})}, Motion::Change, 2.8);
    EXPECT_EQ(animator.stilled(5).size(), 1u) << "C's finished fade is left out";
}

TEST(MotionResponse, TableOfReasons) {
    // Cut has response 0 and does not animate. angular_frequency(0.45) ≈ 13.96 matches 2π / 0.45,
    // and NaN maps to the same value as 0.
    EXPECT_EQ(response(Motion::Cut), 0.0);
    EXPECT_EQ(response(Motion::Move), 0.45);
    EXPECT_EQ(response(Motion::Change), 0.55);
    EXPECT_EQ(response(Motion::Enter), 0.35);
    EXPECT_EQ(response(Motion::Reframe), 0.45);
    EXPECT_FALSE(animates(Motion::Cut));
    EXPECT_TRUE(animates(Motion::Reframe));
    EXPECT_NEAR(angular_frequency(0.45), 13.96, 0.01);
    EXPECT_EQ(angular_frequency(std::nan("")), angular_frequency(0));
}

}  // namespace
}  // namespace zoriva::core::animation
