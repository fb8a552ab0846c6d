// Hand-offs from the Stage to the director and the animator.
#include <algorithm>

#include "zoriva/core/stage.hpp"

namespace zoriva::core {

// Deadlines, polls and observations all see the same facts, so a deadline is
// never computed from less than the poll it schedules will use.
director::DirectorContext Stage::director_context() const {
    director::DirectorContext context;
    context.spotlight = spotlight;
    context.now = clock.value_or(0);
    context.follow = follow;
    context.live = air == Air::Live;
    context.locked = spotlight_locked;
    context.mouse_down = mouse_down;
    context.eligible.reserve(screens().size());  // one allocation: this runs on every frame
    for (const Screen& s : screens()) {
        if (s.shared && !s.blank) context.eligible.push_back(s.id);
    }
    return context;
}

// A director deadline came due: move the spotlight where it points, if it may go there.
void Stage::poll_director() {
    const std::optional<std::string> named = edit_director().poll(director_context());
    const Screen* target = named ? screen(*named) : nullptr;
    if (target == nullptr || !target->shared || spotlight == target->id) {
        return;
    }
    const std::optional<std::string> from = spotlight;
    clear_had_spotlight();
    move_spotlight(target->id, true);
    edit_director().moved(from, target->id, *clock);
    refresh(Motion::Move);
}

void Stage::observe_activity(const std::string& display, ActivityKind kind) {
    edit_director().observe_activity(director_context(), display, kind);
}

void Stage::observe_cursor(const std::optional<std::string>& display, double x, double y) {
    edit_director().observe_cursor(director_context(), display, x, y);
}

void Stage::observe_front_window(const std::optional<std::string>& display) {
    edit_director().observe_front_window(director_context(), display);
}

void Stage::forget_display(const std::string& display) {
    forget_director_display(display);
    drop_animation(display);
}

void Stage::forget_director_display(const std::string& display) {
    edit_director().forget_display(display);
}

void Stage::drop_animation(std::string_view display) {
    edit_animator().cut(display);
}

void Stage::drop_leaving_tile(std::string_view display) {
    edit_animator().cut_leaving(display);
}

void Stage::display_became_eligible(const std::string& display) {
    edit_director().display_became_eligible(display);
}

void Stage::record_manual_override() {
    edit_director().manual_override(clock.value_or(0));
}

void Stage::forget_director_evidence() {
    edit_director().forget_evidence();
}

void Stage::forget_split_suggestion() {
    edit_director().clear_suggestion();
}

void Stage::reset_director() {
    edit_director().stand_down();
}

bool Stage::any_tile_lifted() const {
    return std::any_of(arrangement().targets.begin(), arrangement().targets.end(),
                       [](const Target& target) { return target.lifted; });
}

}  // namespace zoriva::core
