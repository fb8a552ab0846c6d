// The Stage's clock, events and the dispatch and tick steps around them.
#include <algorithm>
#include <cmath>
#include <utility>
#include <limits>

#include "zoriva/core/persist.hpp"
#include "zoriva/core/stage.hpp"

namespace zoriva::core {

// The clock never runs backward. A finite now earlier than the clock yields the clock: clock 5 and
// now 3 give 5. A NaN or infinite now keeps the clock, or gives 0 before any clock exists.
double Stage::effective_time(double now) const {
    const bool finite = std::isfinite(now);
    if (clock) {
        return finite ? std::max(now, *clock) : *clock;
    }
    return finite ? now : 0.0;
}

// A SnapshotChanged or CaptureNeedsChanged already waiting says the same thing, so a second one of
// the same alternative is dropped. Any other event is queued, and at the cap the oldest is
// discarded to make room.
void Stage::raise(Event event) {
    const bool coalesces = std::holds_alternative<event::SnapshotChanged>(event) ||
                           std::holds_alternative<event::CaptureNeedsChanged>(event);
    if (coalesces && std::any_of(pending_events.begin(), pending_events.end(), [&](const Event& e) {
            return e.index() == event.index();
        })) {
        return;
    }
    if (pending_events.size() >= max_pending_events) {
        pending_events.erase(pending_events.begin());
    }
    pending_events.push_back(std::move(event));
}

std::vector<Event> Stage::drain_events() {
    return std::exchange(pending_events, {});
}

// Picks the earliest of every placeholder's expiry (left_at + placeholder_life) and the director's
// next deadline. On a tie the placeholder wins, because the director replaces it only when
// strictly earlier.
std::optional<Stage::Due> Stage::next_due() const {
    std::optional<Due> due;
    for (const Departed& gone : departed()) {
        const double at = gone.left_at + placeholder_life;
        if (!due || at < due->at) {
            due = Due{at, true};
        }
    }
    const std::optional<double> deadline = director().next_due(director_context());
    if (deadline && (!due || *deadline < due->at)) {
        due = Due{*deadline, false};
    }
    return due;
}

void Stage::advance_to(double t) {
    if (!clock) {
        clock = t;
    }
    // Runs due work in time order up to t. The round limit bounds the loop even if handling an
    // item leaves something still due at or before t.
    for (int round = 0; round < max_advance_rounds; ++round) {
        const std::optional<Due> due = next_due();
        if (!due || due->at > t) {
            break;
        }
        // Handlers see the time the work fell due rather than t, and the max keeps the clock from
        // stepping back.
        clock = std::max(due->at, *clock);
        if (due->placeholder) {
            retire_placeholders();
        } else {
            poll_director();
        }
    }
    // The clock reaches t even when the rounds ran out early.
    clock = std::max(t, *clock);
}

void Stage::retire_placeholders() {
    const double now = *clock;
    std::erase_if(edit_departed(), [&](const Departed& gone) {
        // Uses <= like the due test in next_due, so the placeholder that triggered this call is
        // the one removed.
        return gone.left_at + placeholder_life <= now;
    });
    refresh(Motion::Change);
}

void Stage::publish() {
    if (snapshot_stale) {
        Snapshot next = compose_snapshot();
        // The old revision is copied in first so the comparison ignores it. The revision rises by
        // one only on a real change.
        next.revision = published->revision;
        if (next != *published) {
            next.revision = published->revision + 1;
            published = std::make_shared<const Snapshot>(std::move(next));
            raise(event::SnapshotChanged{});
        }
        snapshot_stale = false;
    }
    // While held with a frozen picture, the needs come from that picture rather than from the
    // current layout.
    if (air == Air::Hold && frozen) {
        filter_held_picture();
        publish_needs(frozen->needs);
    } else if (!needs_unchanged(clock.value_or(0))) {
        publish_needs(capture_needs_at(clock.value_or(0)));
    }
}

// Compares without building the list: this runs on every frame.
bool Stage::needs_unchanged(double t) const {
    PendingNeeds pending;
    const std::size_t count = pending_needs_at(t, pending);
    const std::vector<CaptureNeed>& current = *published_needs;
    // Order matters: the same needs in another order count as changed.
    if (count != current.size()) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const PendingNeed& wanted = pending[i];
        const CaptureNeed& need = current[i];
        if (wanted.screen->id != need.display || wanted.pixel_width != need.pixel_width ||
            wanted.pixel_height != need.pixel_height || wanted.frames_per_second != need.frames_per_second) {
            return false;
        }
    }
    return true;
}

void Stage::publish_needs(std::vector<CaptureNeed> needs) {
    if (needs != *published_needs) {
        published_needs = std::make_shared<const std::vector<CaptureNeed>>(std::move(needs));
        raise(event::CaptureNeedsChanged{});
    }
}

std::vector<Event> Stage::dispatch(const Command& command, double now) {
    // Advancing first lets the command act on state that is current at t. Advancing again handles
    // anything the command made due at or before t. The returned events include those raised while
    // advancing.
    const double t = effective_time(now);
    advance_to(t);
    apply(command);
    advance_to(t);
    publish();
    return drain_events();
}

RenderPlan Stage::tick(double now) {
    const double t = effective_time(now);
    advance_to(t);
    publish();

    RenderPlan plan;
    plan.air = air;
    if (air == Air::Hold && frozen) {
        plan.canvas_width = frozen->canvas_width;
        plan.canvas_height = frozen->canvas_height;
        plan.tiles = frozen->tiles;
    } else {
        plan.canvas_width = canvas_width;
        plan.canvas_height = canvas_height;
        plan.tiles = compose(t);
        plan.animating = is_animating(t);
    }

    // The generation counts distinct plans. It rises only when tiles, canvas size or air differ
    // from the last plan, so a change in animating alone never bumps it.
    const bool same = last_plan && last_plan->tiles == plan.tiles &&
                      last_plan->canvas_width == plan.canvas_width &&
                      last_plan->canvas_height == plan.canvas_height && last_plan->air == plan.air;
    if (!same) {
        ++generation;
        last_plan = std::make_shared<const PublishedPlan>(
            PublishedPlan{plan.tiles, plan.canvas_width, plan.canvas_height, plan.air});
    }
    plan.generation = generation;
    return plan;
}

RenderPlan Stage::neutral_plan() const {
    RenderPlan plan;
    plan.canvas_width = published->canvas_width;
    plan.canvas_height = published->canvas_height;
    plan.air = published->air;
    // Carries no tiles, and takes the largest generation value, which tick reaches only after that
    // many distinct plans.
    plan.generation = std::numeric_limits<std::uint64_t>::max();
    return plan;
}

}  // namespace zoriva::core
