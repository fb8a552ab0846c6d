/*
 * Animates tiles between arrangements with critically damped springs. Each Spring stores one
 * closed form, (a + b·τ)·e^(−ωτ) measured from t0, so its value at any instant is computed
 * directly rather than stepped frame by frame. A SpringRect groups four springs, and an Actor
 * holds the springs for one tile's canvas rect, source rect, opacity and shadow, plus the tile's
 * presentation fields. Animator::retarget matches new targets to existing actors by display and
 * ghost flag, steers the matched ones, fades new ones in and fades unmatched ones out. Callers
 * then read poses, depth and capture density for any instant, and stilled() freezes the whole
 * scene where it stands.
 */
#include "zoriva/core/animation.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace zoriva::core::animation {

namespace {

// Offset from the target at `now`. Times before t0 count as t0, so a spring never reads earlier
// than its own start.
double displacement(const Spring& spring, double now) {
    const double tau = std::max(now - spring.t0, 0.0);
    return (spring.a + spring.b * tau) * std::exp(-spring.omega * tau);
}

// A spring at one instant, from a single exponential.
struct Sample {
    double value = 0;
    bool moving = false;
};

// Once the offset is within epsilon the spring reports exactly its target, so the last frame lands
// on it. At or before t0 it reports the start value.
Sample sample(const Spring& spring, double now) {
    const double d = displacement(spring, now);
    // A NaN displacement fails the comparison and so counts as settled.
    if (!(std::abs(d) > spring.epsilon)) {
        return Sample{spring.target, false};
    }
    return Sample{now <= spring.t0 ? spring.start : spring.target + d, true};
}

// The part of velocity `v` that points toward a target `distance` away
// (distance = value − target), capped at omega times that distance.
double velocity_toward(double distance, double v, double omega) {
    const double speed = std::isnan(v) ? 0.0 : v;
    // The value is above the target, so only negative speed counts. Example: distance 10, v −200,
    // omega 12.57 gives −min(200, 125.7) = −125.7.
    if (distance > 0) {
        return -std::min(std::max(-speed, 0.0), omega * distance);
    }
    // The value is at or below the target, so only positive speed counts. At distance 0 the cap is
    // 0, so nothing carries over.
    return std::min(std::max(speed, 0.0), omega * std::abs(distance));
}

// Aims only at a finite target that differs from the current one, so that an
// unchanged target list leaves every motion in flight exactly as it is.
void steer(Spring& spring, double new_target, double response, double epsilon, double now) {
    if (std::isfinite(new_target) && new_target != spring.target) {
        spring.aim(new_target, response, epsilon, now);
    }
}

// Half a canvas pixel expressed in source units along one axis.
double source_epsilon(double src_extent, double dst_extent) {
    // Example: src.w 0.5 shown across dst.w 800 px gives 0.5·0.5/800 ≈ 0.0003. Extents under 1 px
    // count as 1, so the threshold stays finite.
    return 0.5 * src_extent / std::max(dst_extent, 1.0);
}

void steer(SpringRect& rect, const Rect& to, double response, double epsilon_x, double epsilon_y,
           double now) {
    // x and w share the horizontal epsilon, and y and h share the vertical one.
    steer(rect.x, to.x, response, epsilon_x, now);
    steer(rect.y, to.y, response, epsilon_y, now);
    steer(rect.w, to.w, response, epsilon_x, now);
    steer(rect.h, to.h, response, epsilon_y, now);
}

// A non-finite shadow alpha becomes no shadow.
double finite_or_zero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

Spring fade_in(double response, double now) {
    // Starts at 0 and aims at 1 with a = −1 and b = −ω, which makes the starting velocity b − ω·a
    // zero, so the fade eases in from rest.
    const double omega = angular_frequency(response);
    const Spring spring{1.0, 0.0, -1.0, -omega, omega, now, fade_epsilon};
    // A non-finite `now` would poison every later sample, so the tile simply appears fully opaque.
    if (!std::isfinite(spring.b) || !std::isfinite(now)) {
        return Spring::at_rest(1.0);
    }
    return spring;
}

// Copies everything but identity (display, ghost) and geometry, which the springs carry.
void take_presentation(Actor& actor, const Target& target) {
    actor.name = target.name;
    actor.number = target.number;
    actor.color_index = target.color_index;
    actor.desk_frame = target.desk_frame;
    actor.scale = target.scale;
    actor.lifted = target.lifted;
    actor.role = target.role;
    actor.kind = target.kind;
    actor.label_corner = target.label_corner;
}

double current_density(const Actor& actor, double now) {
    return density(actor.dst.value(now), actor.src.value(now), actor.desk_frame);
}

// Brings a matched actor to its new target for an animated reason.
void follow_target(Actor& actor, const Target& target, double response, double now) {
    // Density is captured from where the tile is now, before any spring is re-aimed. This lets
    // capture_density keep at least this resolution for the whole transition.
    const bool dst_changes = actor.dst.target() != target.dst;
    if (actor.leaving || dst_changes || actor.src.target() != target.src) {
        actor.held_density = current_density(actor, now);
    }
    // Must run before take_presentation overwrites actor.lifted. A tile that was lifted and now
    // gets a new dst is marked raised, so depth() keeps it above plain tiles until its rect
    // settles.
    if (target.lifted) {
        actor.raised = false;
    } else if (actor.lifted && dst_changes) {
        actor.raised = true;
    }
    take_presentation(actor, target);
    // A leaving actor that gets a target again is revived and fades back up from its current
    // opacity.
    actor.leaving = false;

    // dst is in canvas pixels, so half a pixel is a fixed threshold. The src thresholds follow the
    // target's scale of source to canvas.
    steer(actor.dst, target.dst, response, dst_epsilon, dst_epsilon, now);
    steer(actor.src, target.src, response, source_epsilon(target.src.w, target.dst.w),
          source_epsilon(target.src.h, target.dst.h), now);
    steer(actor.opacity, 1.0, response, fade_epsilon, now);
    steer(actor.shadow, target.shadow_alpha, response, fade_epsilon, now);
}

// Stops an actor without a target where it is and starts its fade-out.
void start_leaving(Actor& actor, double response, double now) {
    // Freezing first keeps the fading tile where it was last seen instead of finishing its move.
    actor.dst = SpringRect::at_rest(actor.dst.value(now));
    actor.src = SpringRect::at_rest(actor.src.value(now));
    actor.held_density = density(actor.dst.target(), actor.src.target(), actor.desk_frame);
    actor.opacity.aim(0.0, response, fade_epsilon, now);
    actor.shadow.aim(0.0, response, fade_epsilon, now);
    actor.leaving = true;
}

}  // namespace

// With a, b and epsilon all zero the offset is always 0, and 0 > 0 is false, so the spring reads
// as settled at `value` at any time.
Spring Spring::at_rest(double value) {
    return Spring{value, value, 0, 0, 0, 0, 0};
}

void Spring::aim(double new_target, double response, double settle_epsilon, double now) {
    if (!std::isfinite(new_target)) {
        return;
    }
    // Starts from the current value and velocity, so an interrupted motion bends toward the new
    // target without a jump.
    const double x = value(now);
    const double new_omega = angular_frequency(response);
    const double new_a = x - new_target;
    // The velocity at τ = 0 is b − ω·a, so this gives the new spring exactly the carried velocity
    // toward the target. Because that velocity is capped at ω·|a|, b has the sign of a (or is 0)
    // and the curve reaches the target without overshoot. Example: a response of 0.5 s gives ω ≈
    // 12.57; moving from 110 to 100 at rest gives a = 10 and b ≈ 125.7.
    const double new_b = new_omega * new_a + velocity_toward(new_a, velocity(now), new_omega);
    // On overflow the spring jumps straight to the target.
    if (!std::isfinite(new_a) || !std::isfinite(new_b)) {
        *this = at_rest(new_target);
        return;
    }
    *this = Spring{new_target, x, new_a, new_b, new_omega, now, settle_epsilon};
}

double Spring::value(double now) const {
    return sample(*this, now).value;
}

double Spring::velocity(double now) const {
    // A settled spring reports zero velocity, so a re-aim from rest carries no leftover motion.
    if (settled(now)) {
        return 0;
    }
    const double tau = std::max(now - t0, 0.0);
    // Derivative of (a + b·τ)·e^(−ωτ) with respect to τ.
    return std::exp(-omega * tau) * (b - omega * (a + b * tau));
}

bool Spring::settled(double now) const {
    return !sample(*this, now).moving;
}

SpringRect SpringRect::at_rest(const Rect& rect) {
    return SpringRect{Spring::at_rest(rect.x), Spring::at_rest(rect.y), Spring::at_rest(rect.w),
                      Spring::at_rest(rect.h)};
}

Rect SpringRect::value(double now) const {
    return Rect{x.value(now), y.value(now), w.value(now), h.value(now)};
}

Rect SpringRect::target() const {
    return Rect{x.target, y.target, w.target, h.target};
}

bool SpringRect::is_settled(double now) const {
    return x.settled(now) && y.settled(now) && w.settled(now) && h.settled(now);
}

// Response time in seconds per reason. Cut's 0 would become the 1 ms floor in angular_frequency,
// but animates() keeps Cut from animating at all.
double response(Motion reason) {
    switch (reason) {
        case Motion::Cut:
            return 0.0;
        case Motion::Move:
            return 0.45;
        case Motion::Change:
            return 0.55;
        case Motion::Enter:
            return 0.35;
        case Motion::Reframe:
            return 0.45;
    }
    // Reached only for a value outside the enumerators.
    return 0.0;
}

bool animates(Motion reason) {
    return reason != Motion::Cut;
}

double angular_frequency(double response) {
    const double floor = 0.001;
    // Example: 0.45 s gives ω = 2π/0.45 ≈ 13.96 rad/s. Zero or NaN becomes 0.001 s, giving ω ≈
    // 6283.
    const double seconds = std::isnan(response) ? floor : std::max(response, floor);
    return 2.0 * std::numbers::pi / seconds;
}

double density(const Rect& dst, const Rect& src, const Rect& desk_frame) {
    // Canvas pixels per desk point. Example: dst.w 960 showing src.w 0.5 of a 1920-point-wide
    // display gives 960/960 = 1.0.
    const double across = dst.w / (src.w * desk_frame.w);
    const double down = dst.h / (src.h * desk_frame.h);
    // A 0/0 gives NaN. Infinite or non-positive results also become 0.
    if (std::isnan(across) || std::isnan(down)) {
        return 0;
    }
    // The larger axis wins, so both directions get enough resolution.
    const double result = std::max(across, down);
    return std::isfinite(result) && result > 0 ? result : 0;
}

Actor Actor::enter(const Target& target, bool fade, double response, double now) {
    Actor actor;
    actor.display = target.display;
    actor.ghost = target.ghost;
    take_presentation(actor, target);
    // Geometry never animates in; only opacity and shadow do.
    actor.dst = SpringRect::at_rest(target.dst);
    actor.src = SpringRect::at_rest(target.src);
    const double shadow_alpha = finite_or_zero(target.shadow_alpha);
    // Without a fade the tile appears at full opacity with its shadow already at full strength.
    if (fade) {
        actor.opacity = fade_in(response, now);
        actor.shadow = Spring::at_rest(0.0);
        actor.shadow.aim(shadow_alpha, response, fade_epsilon, now);
    } else {
        actor.opacity = Spring::at_rest(1.0);
        actor.shadow = Spring::at_rest(shadow_alpha);
    }
    actor.held_density = density(target.dst, target.src, target.desk_frame);
    return actor;
}

Pose Actor::pose(double now) const {
    // Each spring is sampled once, so the pose values and the settled flag describe the same
    // instant.
    const Sample springs[] = {sample(dst.x, now), sample(dst.y, now), sample(dst.w, now),
                              sample(dst.h, now), sample(src.x, now), sample(src.y, now),
                              sample(src.w, now), sample(src.h, now), sample(opacity, now),
                              sample(shadow, now)};
    const bool settled = std::none_of(std::begin(springs), std::end(springs),
                                      [](const Sample& spring) { return spring.moving; });
    return Pose{Rect{springs[0].value, springs[1].value, springs[2].value, springs[3].value},
                Rect{springs[4].value, springs[5].value, springs[6].value, springs[7].value},
                springs[8].value, springs[9].value, settled};
}

bool Actor::is_settled(double now) const {
    return dst.is_settled(now) && src.is_settled(now) && opacity.settled(now) &&
           shadow.settled(now);
}

bool Actor::faded_out(double now) const {
    // Only leaving actors aim opacity at 0, so settled opacity here means fully gone.
    return leaving && opacity.settled(now);
}

// 2 for the lifted tile, 1 for a tile still moving after leaving a lift, 0 otherwise.
std::uint8_t Actor::depth(double now) const {
    if (lifted && !leaving) {
        return 2;
    }
    return raised && !dst.is_settled(now) ? 1 : 0;
}

double Actor::capture_density(double now) const {
    // A leaving tile keeps the density frozen when its fade began.
    if (leaving) {
        return held_density;
    }
    const double at_rest = density(dst.target(), src.target(), desk_frame);
    // While anything moves, this is the larger of the destination density and the one held at the
    // last retarget. Example: going from density 2 to 1 keeps 2 until every spring settles.
    return is_settled(now) ? at_rest : std::max(at_rest, held_density);
}

Animator::Animator(std::vector<Actor> actors) : actor_list(std::move(actors)) {}

void Animator::retarget(const std::vector<Target>& targets, Motion reason, double now) {
    const bool animated = animates(reason);
    const double seconds = response(reason);
    // actor_list is rebuilt from scratch: still-fading leftovers first, then one actor per target
    // in target order.
    std::vector<Actor> old = std::move(actor_list);
    // Matched actors are marked rather than erased, which keeps matching linear per target.
    std::vector<bool> matched(old.size(), false);
    std::vector<Actor> placed;
    placed.reserve(targets.size());

    for (const Target& target : targets) {
        std::size_t i = 0;
        // Takes the first unmatched actor with the same display and ghost flag. A second target
        // with the same key takes the next such actor or enters anew.
        while (i < old.size() &&
               (matched[i] || old[i].display != target.display || old[i].ghost != target.ghost)) {
            ++i;
        }
        if (i == old.size()) {
            // A target with no actor fades in only when the reason animates.
            placed.push_back(Actor::enter(target, animated, seconds, now));
            continue;
        }
        matched[i] = true;
        if (!animated) {
            // On a Cut, the matched actor is replaced by a fresh one at rest, dropping any motion
            // in flight.
            placed.push_back(Actor::enter(target, false, seconds, now));
            continue;
        }
        Actor actor = std::move(old[i]);
        follow_target(actor, target, seconds, now);
        placed.push_back(std::move(actor));
    }

    actor_list.clear();
    // On a Cut, unmatched old actors are dropped at once.
    if (animated) {
        for (std::size_t i = 0; i < old.size(); ++i) {
            Actor& actor = old[i];
            if (matched[i]) {
                continue;
            }
            // Actors already leaving keep their running fade rather than restarting it.
            if (!actor.leaving) {
                start_leaving(actor, seconds, now);
            }
            // A leftover is dropped once its fade has finished.
            if (!actor.opacity.settled(now)) {
                actor_list.push_back(std::move(actor));
            }
        }
    }
    actor_list.insert(actor_list.end(), std::make_move_iterator(placed.begin()),
                      std::make_move_iterator(placed.end()));
}

bool Animator::is_animating(double now) const {
    return std::any_of(actor_list.begin(), actor_list.end(), [now](const Actor& actor) {
        // Faded-out actors are skipped because they stay in the list until the next retarget.
        return !actor.faded_out(now) && !actor.is_settled(now);
    });
}

void Animator::cut(std::string_view display) {
    // Drops every actor of the display, ghost included, with no fade.
    std::erase_if(actor_list, [display](const Actor& actor) { return actor.display == display; });
}

void Animator::cut_leaving(std::string_view display) {
    // Actors of the display that are not leaving are kept.
    std::erase_if(actor_list, [display](const Actor& actor) {
        return actor.leaving && actor.display == display;
    });
}

std::vector<Actor> Animator::stilled(double now) const {
    std::vector<Actor> still;
    still.reserve(actor_list.size());
    for (const Actor& actor : actor_list) {
        // Fully faded actors are left out of the frozen scene.
        if (actor.faded_out(now)) {
            continue;
        }
        Actor copy = actor;
        copy.dst = SpringRect::at_rest(actor.dst.value(now));
        copy.src = SpringRect::at_rest(actor.src.value(now));
        copy.opacity = Spring::at_rest(actor.opacity.value(now));
        copy.shadow = Spring::at_rest(actor.shadow.value(now));
        // Density is recomputed from the frozen rects.
        copy.held_density = density(copy.dst.target(), copy.src.target(), copy.desk_frame);
        // A partly faded leaving actor comes back as an ordinary tile held at its partial opacity.
        // raised is cleared because nothing is moving.
        copy.leaving = false;
        copy.raised = false;
        still.push_back(std::move(copy));
    }
    return still;
}

std::ostream& operator<<(std::ostream& out, const Spring& spring) {
    return out << "Spring(" << spring.start << " -> " << spring.target << " a " << spring.a << " b "
               << spring.b << " omega " << spring.omega << " t0 " << spring.t0 << " eps "
               << spring.epsilon << ")";
}

std::ostream& operator<<(std::ostream& out, const SpringRect& rect) {
    return out << "SpringRect(x " << rect.x << ", y " << rect.y << ", w " << rect.w << ", h "
               << rect.h << ")";
}

std::ostream& operator<<(std::ostream& out, const Pose& pose) {
    return out << "Pose(dst " << pose.dst << " src " << pose.src << " opacity " << pose.opacity
               << " shadow " << pose.shadow << (pose.settled ? " settled)" : " moving)");
}

std::ostream& operator<<(std::ostream& out, const Actor& actor) {
    return out << "Actor(" << actor.display << (actor.ghost ? " ghost" : "")
               << (actor.lifted ? " lifted" : "") << (actor.raised ? " raised" : "")
               << (actor.leaving ? " leaving" : "") << " " << actor.kind << " " << actor.role
               << " held " << actor.held_density << " dst " << actor.dst.target() << " src "
               << actor.src.target() << " opacity -> " << actor.opacity.target << ")";
}

}  // namespace zoriva::core::animation
