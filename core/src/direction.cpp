// Hand-offs from the Stage to the director and the animator.
#include "zoriva/core/stage.hpp"

namespace zoriva::core {

void Stage::observe_activity(const std::string&, ActivityKind) {}
void Stage::observe_cursor(const std::optional<std::string>&, double, double) {}
void Stage::observe_front_window(const std::optional<std::string>&) {}
void Stage::forget_display(const std::string& display) {
    forget_director_display(display);
    drop_animation(display);
}
void Stage::forget_director_display(const std::string&) {}
void Stage::drop_animation(std::string_view) {}
void Stage::drop_leaving_tile(std::string_view) {}
void Stage::display_became_eligible(const std::string&) {}
void Stage::record_manual_override() {}
void Stage::forget_director_evidence() {}
void Stage::forget_split_suggestion() {}
void Stage::reset_director() {}
bool Stage::any_tile_lifted() const { return false; }

}  // namespace zoriva::core
