// Recomputing the picture and publishing what the interface and capture see.
#include <algorithm>

#include "zoriva/core/stage.hpp"

namespace zoriva::core {

void Stage::refresh(Motion) {
    if (pulse && pulse->pending) {
        pulse->pending = false;
    }
}

Snapshot Stage::compose_snapshot() const {
    Snapshot s;
    s.air = air;
    s.layout = layout;
    s.follow = follow;
    s.lens = lens;
    s.desk_lift = desk_lift;
    s.spotlight_locked = spotlight_locked;
    s.spotlight = spotlight;
    s.canvas_width = canvas_width;
    s.canvas_height = canvas_height;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& screen = screens[i];
        DisplayState state;
        state.id = screen.id;
        state.number = static_cast<std::uint32_t>(i + 1);
        state.name = screen.name;
        state.color_index = screen.color_index;
        state.shared = screen.shared;
        state.blank = screen.blank;
        state.never_share = is_never_share(screen.id);
        state.desk_frame = screen.frame;
        s.displays.push_back(std::move(state));
    }
    return s;
}

std::vector<CaptureNeed> Stage::compose_needs() const {
    return {};
}

std::vector<Tile> Stage::compose(double) const {
    return {};
}

std::optional<Frozen> Stage::freeze() const {
    return Frozen{compose(*clock), compose_needs(), spotlight, canvas_width, canvas_height};
}

void Stage::resume_from(const Frozen& held) {
    if (!spotlight) {
        pulse.reset();
    } else if (held.spotlight != spotlight) {
        pulse = Pulse{*spotlight, *clock, true};
    }
}

}  // namespace zoriva::core
