/*
 * The Director decides when the spotlight should move on its own. Callers feed it activity, cursor
 * samples and front-window changes, each with a DirectorContext built from the stage. Each follow
 * mode keeps its own evidence. Actions and Window set a candidate display with a due time. Cursor
 * builds a dwell record of slow travel on one display, plus an arriving record for a display the
 * cursor has only just entered. poll returns a display once its time has come, and next_due says
 * when that will be so a poll can be scheduled; after acting, the caller reports the move through
 * moved, which sets cool-downs and counts back-and-forth bounces.
 */
#include "zoriva/core/director.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace zoriva::core::director {

namespace {

// The largest of the values, ignoring NaN; NaN only when all are NaN.
double latest(std::initializer_list<double> values) {
    // Starting from NaN lets the first real value win, so latest({NaN, 3, 5}) is 5.
    double result = std::nan("");
    for (const double value : values) {
        if (!std::isnan(value) && (std::isnan(result) || value > result)) {
            result = value;
        }
    }
    return result;
}

bool is_spotlight(const DirectorContext& context, std::string_view display) {
    return context.spotlight && *context.spotlight == display;
}

bool is_eligible(const DirectorContext& context, std::string_view display) {
    return std::find(context.eligible.begin(), context.eligible.end(), display) !=
           context.eligible.end();
}

// The director may act at all: live, following something, unlocked, and past
// the hold-off after a manual move.
bool may_act(const DirectorContext& context, double manual_until) {
    // Every entry point passes through this check, so a locked spotlight, an off air state or a
    // recent manual move stops all automatic moves.
    return context.live && context.follow != Follow::Off && !context.locked &&
           context.now >= manual_until;
}

// Observations for a follow mode other than the current one are ignored here.
bool gate(const DirectorContext& context, Follow mode, double manual_until) {
    return context.follow == mode && may_act(context, manual_until);
}

// Cursor travel between two samples on one display, slow enough to count.
struct SlowMotion {
    double seconds = 0;
    double distance = 0;
};

// Only slow segments add time and distance, but last_at always advances, so fast motion on the
// same display neither resets the dwell nor counts toward it.
void accumulate(CursorDwell& dwell, const std::optional<SlowMotion>& slow_motion, double now) {
    if (slow_motion) {
        dwell.slow_time += slow_motion->seconds;
        dwell.slow_distance += slow_motion->distance;
    }
    dwell.last_at = now;
}

}  // namespace

void Director::observe_activity(const DirectorContext& context, std::string_view display,
                                ActivityKind kind) {
    // The typing guard is set before the gate, so typing on the spotlight display delays later
    // moves even in other follow modes.
    if (kind == ActivityKind::Key && is_spotlight(context, display)) {
        typing_until = context.now + typing_guard;
    }
    if (!gate(context, Follow::Actions, manual_until)) {
        return;
    }
    // Activity on the spotlight display cancels a pending move. Repeated activity on the display
    // already waiting keeps its original due time, so steady activity there does not keep pushing
    // the move back.
    if (is_spotlight(context, display)) {
        candidate.reset();
    } else if (is_eligible(context, display) && !(candidate && candidate->display == display)) {
        candidate = Candidate{std::string(display), context.now + actions_delay};
    }
}

void Director::observe_cursor(const DirectorContext& context,
                              const std::optional<std::string>& display, double x, double y) {
    const bool finite = std::isfinite(x) && std::isfinite(y);
    // Any unusable sample (wrong mode, no display, non-finite position) wipes all cursor evidence,
    // so a dwell must start again from fresh samples.
    if (!gate(context, Follow::Cursor, manual_until) || !display || !finite) {
        forget_cursor();
        return;
    }
    const double now = context.now;
    std::optional<SlowMotion> slow_motion;
    // Speed is measured only between consecutive samples on the same display, and dt must be
    // positive. For example, 30 points in 0.5 s is a speed of 60, which counts as slow when
    // slow_speed is at least 60.
    if (last_cursor && last_cursor->display == *display) {
        const double dt = now - last_cursor->at;
        const double dist = std::hypot(x - last_cursor->x, y - last_cursor->y);
        if (dt > 0 && dist / dt <= slow_speed) {
            slow_motion = SlowMotion{dt, dist};
        }
    }

    // The first sample starts the dwell. Returning to the dwell display drops any arrival. Further
    // samples on the arriving display build that record. A sample on any other display starts a
    // new arrival in its place.
    if (!dwell) {
        dwell = CursorDwell{*display, now, 0, 0, now};
    } else if (dwell->display == *display) {
        arriving.reset();
        accumulate(*dwell, slow_motion, now);
    } else if (arriving && arriving->display == *display) {
        accumulate(*arriving, slow_motion, now);
    } else {
        arriving = CursorDwell{*display, now, 0, 0, now};
    }
    last_cursor = CursorSample{*display, x, y, now};
}

void Director::observe_front_window(const DirectorContext& context,
                                    const std::optional<std::string>& display) {
    if (!gate(context, Follow::Window, manual_until)) {
        return;
    }
    if (display && !is_spotlight(context, *display) && is_eligible(context, *display)) {
        if (!(candidate && candidate->display == *display)) {
            candidate = Candidate{*display, context.now};
        }
    } else {
        candidate.reset();
    }
}

std::optional<std::string> Director::poll(const DirectorContext& context) {
    if (!may_act(context, manual_until)) {
        return std::nullopt;
    }
    return context.follow == Follow::Cursor ? poll_cursor(context) : poll_candidate(context);
}

std::optional<std::string> Director::poll_cursor(const DirectorContext& context) {
    if (arriving) {
        // An arrival replaces the dwell only after the cursor has stayed arrival_confirmation
        // seconds on the new display.
        if (context.now < arriving->since + arrival_confirmation) {
            return std::nullopt;
        }
        dwell = std::move(arriving);
        // Moving from an optional leaves it engaged, so it is reset explicitly.
        arriving.reset();
    }
    const std::optional<double> due = dwell_due(context);
    if (due && *due <= context.now) {
        return dwell->display;
    }
    return std::nullopt;
}

std::optional<std::string> Director::poll_candidate(const DirectorContext& context) {
    if (!candidate) {
        return std::nullopt;
    }
    // A candidate that has become the spotlight or lost eligibility is dropped. A pressed mouse
    // only holds it back and keeps it.
    if (is_spotlight(context, candidate->display) || !is_eligible(context, candidate->display)) {
        candidate.reset();
        return std::nullopt;
    }
    if (context.mouse_down) {
        return std::nullopt;
    }
    // Fires only once the candidate's due time, the cool-down and the typing guard have all
    // passed; the candidate is used up.
    if (latest({candidate->due, cooldown_until, typing_until}) <= context.now) {
        std::string display = std::move(candidate->display);
        candidate.reset();
        return display;
    }
    return std::nullopt;
}

// When the settled cursor may take the spotlight: after enough slow travel,
// once it has spent dwell_time in slow motion there or the rest of that time
// has passed since its latest sample, and never inside a cool-down or guard.
std::optional<double> Director::dwell_due(const DirectorContext& context) const {
    if (!dwell || is_spotlight(context, dwell->display) || !is_eligible(context, dwell->display) ||
        dwell->slow_distance < travel_needed || context.mouse_down) {
        return std::nullopt;
    }
    // Worked case: dwell_time 1.0 and slow_time 0.7 give rest 0.3, so the move is due 0.3 s after
    // the last sample, unless a cool-down or typing guard ends later.
    const double rest = std::max(dwell_time - dwell->slow_time, 0.0);
    return latest({dwell->last_at + rest, cooldown_until, typing_until});
}

// Mirrors poll's rules so the scheduled time matches the time poll would actually return a
// display.
std::optional<double> Director::next_due(const DirectorContext& context) const {
    if (!may_act(context, manual_until)) {
        return std::nullopt;
    }
    if (context.follow == Follow::Cursor) {
        if (arriving) {
            return arriving->since + arrival_confirmation;
        }
        return dwell_due(context);
    }
    if (candidate && !context.mouse_down) {
        return latest({candidate->due, cooldown_until, typing_until});
    }
    return std::nullopt;
}

void Director::moved(const std::optional<std::string>& from, const std::string& to, double now) {
    // A bounce is a move that reverses the previous one (A to B, then B to A) within
    // bounce_window; the count stops at the uint32 maximum instead of wrapping.
    const bool bounce = last_move && last_move->from && *last_move->from == to && from &&
                        last_move->to == *from && now - last_move->at < bounce_window;
    if (bounce) {
        bounces = bounces == std::numeric_limits<std::uint32_t>::max() ? bounces : bounces + 1;
        cooldown_until = now + bounce_cooldown;
        // Enough bounces in a row record the pair as a split suggestion. Any move that is not a
        // bounce resets the count and applies the ordinary cool-down instead.
        if (bounces >= bounces_for_split) {
            bounce_pair = BouncePair{*from, to};
        } else {
            bounce_pair.reset();
        }
    } else {
        bounces = 0;
        cooldown_until = now + move_cooldown;
        bounce_pair.reset();
    }
    candidate.reset();
    // Recorded so the next move can be checked against this one for a bounce.
    last_move = AutoMove{to, from, now};
}

// A manual move starts the hold-off and wipes all evidence and bounce history, so the next
// automatic move is never counted as reversing it.
void Director::manual_override(double now) {
    manual_until = now + manual_hold_off;
    forget_evidence();
    last_move.reset();
    bounce_pair.reset();
    bounces = 0;
}

// Replaces every field with a default-constructed Director.
void Director::stand_down() {
    *this = Director{};
}

void Director::forget_evidence() {
    candidate.reset();
    forget_cursor();
}

void Director::forget_cursor() {
    last_cursor.reset();
    dwell.reset();
    arriving.reset();
}

// Cursor evidence about the display is left for the cursor path to replace.
void Director::forget_display(std::string_view display) {
    if (candidate && candidate->display == display) {
        candidate.reset();
    }
    if (bounce_pair && (bounce_pair->first == display || bounce_pair->second == display)) {
        bounce_pair.reset();
    }
}

// Cursor evidence collected on a display before it became eligible is discarded, so its dwell
// counts only from later samples.
void Director::display_became_eligible(std::string_view display) {
    if ((dwell && dwell->display == display) || (arriving && arriving->display == display)) {
        forget_cursor();
    }
}

void Director::clear_suggestion() {
    bounce_pair.reset();
}

std::ostream& operator<<(std::ostream& out, const DirectorContext& context) {
    out << "DirectorContext(t " << context.now << " spotlight "
        << context.spotlight.value_or(std::string_view("none")) << " eligible [";
    for (std::size_t i = 0; i < context.eligible.size(); ++i) {
        out << (i == 0 ? "" : " ") << context.eligible[i];
    }
    return out << "] " << context.follow << (context.live ? " live" : "")
               << (context.locked ? " locked" : "") << (context.mouse_down ? " mouse down" : "")
               << ")";
}

std::ostream& operator<<(std::ostream& out, const CursorDwell& dwell) {
    return out << "CursorDwell(" << dwell.display << " since " << dwell.since << " slow "
               << dwell.slow_time << " s " << dwell.slow_distance << " pt, last " << dwell.last_at
               << ")";
}

}  // namespace zoriva::core::director
