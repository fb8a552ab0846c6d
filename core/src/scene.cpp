// The Stage's commands: sharing, the spotlight, blanking, never-share, scenes
// and the air states.
#include <algorithm>
#include <cmath>
#include <utility>

#include "zoriva/core/stage.hpp"
#include "zoriva/core/topology.hpp"

namespace zoriva::core {

namespace {

constexpr std::uint32_t min_canvas = 64;
constexpr std::uint32_t max_canvas = 16384;
constexpr std::uint32_t max_spotlight_step = 3;
constexpr std::size_t max_setups = 256;
// Delay in seconds for the landing pulse; refresh replaces it with the motion's response time.
constexpr double pulse_delay = 0.45;  // the landing pulse waits for the move to land

bool canvas_side_ok(std::uint32_t side) {
    return side >= min_canvas && side <= max_canvas;
}

// Cycles the zoom 1.5, 2, 3 and then Auto; any mode other than Zoom starts at 1.5, and a factor of
// 3 or more, or a NaN, ends in Auto at 1.
Lens stepped_zoom(const Lens& lens) {
    if (lens.mode != Lens::Mode::Zoom) {
        return {Lens::Mode::Zoom, 1.5};
    }
    // The allowance keeps a factor a rounding error below a step on that step.
    const double g = lens.factor + 0.000000001;
    if (g < 1.5) return {Lens::Mode::Zoom, 1.5};
    if (g < 2.0) return {Lens::Mode::Zoom, 2.0};
    if (g < 3.0) return {Lens::Mode::Zoom, 3.0};
    return {Lens::Mode::Auto, 1.0};
}

}  // namespace

// Linear search by id; the pointer is valid only until the screens are edited.
const Screen* Stage::screen(std::string_view display) const {
    const auto found = std::find_if(screens().begin(), screens().end(),
                                    [&](const Screen& s) { return s.id == display; });
    return found == screens().end() ? nullptr : &*found;
}

Screen* Stage::editable_screen(std::string_view display) {
    const Screen* found = screen(display);
    if (found == nullptr) {
        return nullptr;
    }
    const auto index = found - screens().data();  // before edit_screens() may copy
    return &edit_screens()[index];
}

bool Stage::is_connected(std::string_view display) const {
    return screen(display) != nullptr;
}

// Covers displays marked directly and displays that share a family with a marked one.
bool Stage::is_never_share(std::string_view display) const {
    return remembered->never_share.contains(display) || is_indistinct(display);
}

// A display is indistinct when it is not marked itself and was not told apart, yet some marked id
// has the same topology::family.
bool Stage::is_indistinct(std::string_view display) const {
    if (remembered->never_share.contains(display) || remembered->told_apart.contains(display)) {
        return false;
    }
    const std::string_view kin = topology::family(display);
    return std::any_of(remembered->never_share.begin(), remembered->never_share.end(),
                       [&](const std::string& marked) { return topology::family(marked) == kin; });
}

bool Stage::may_capture(const Screen& s) const {
    return s.shared && !s.blank && !is_never_share(s.id);
}

// Falls back in this order: the previous spotlight if it is still connected and shared, then the
// shared main display, then the first shared screen, and otherwise none.
std::optional<std::string> Stage::fallback_spotlight() const {
    const auto shared_screen = [&](const std::optional<std::string>& id) {
        const Screen* s = id ? screen(*id) : nullptr;
        return s != nullptr && s->shared;
    };
    if (shared_screen(previous_spotlight)) {
        return previous_spotlight;
    }
    for (const Screen& s : screens()) {
        if (s.is_main && s.shared) {
            return s.id;
        }
    }
    for (const Screen& s : screens()) {
        if (s.shared) {
            return s.id;
        }
    }
    return std::nullopt;
}

// Clearing the spotlight remembers the old one, cancels the pulse and raises no event; a move from
// one display to another schedules a pending pulse, and a first spotlight gets none.
void Stage::move_spotlight(std::optional<std::string> target, bool automatic) {
    if (target == spotlight) {
        return;
    }
    std::optional<std::string> old = std::exchange(spotlight, target);
    if (!target) {
        previous_spotlight = std::move(old);
        pulse.reset();
        return;
    }
    if (old) {
        // The clock is read without a check here, so a move between two displays needs it set.
        pulse = Pulse{*target, *clock + pulse_delay, true};
        previous_spotlight = std::move(old);
    } else {
        pulse.reset();
    }
    raise(event::SpotlightMoved{std::move(*target), automatic});
}


// Every command refreshes the picture, including commands that changed nothing and return Change.
void Stage::apply(const Command& command) {
    refresh(std::visit([this](const auto& c) { return on(c); }, command));
}

Motion Stage::on(const command::SetTopology& c) {
    return set_topology(c.topology);
}

Motion Stage::on(const command::SetCanvas& c) {
    // A side outside 64 to 16384, or an unchanged size, is ignored; a real resize cuts without
    // animation.
    if (!canvas_side_ok(c.width) || !canvas_side_ok(c.height) ||
        (c.width == canvas_width && c.height == canvas_height)) {
        return Motion::Change;
    }
    canvas_width = c.width;
    canvas_height = c.height;
    return Motion::Cut;
}

Motion Stage::on(const command::SetLayout& c) {
    if (c.layout != layout) {
        layout = c.layout;
        forget_split_suggestion();
    }
    return Motion::Change;
}

Motion Stage::on(const command::Spotlight& c) {
    return spotlight_by_hand(c.display);
}

Motion Stage::on(const command::SpotlightNumber& c) {
    // Numbers are 1-based positions in screens(); zero or a number past the end is ignored.
    if (c.number == 0 || c.number > screens().size()) {
        return Motion::Change;
    }
    return spotlight_by_hand(screens()[c.number - 1].id);
}

Motion Stage::on(const command::SpotlightPrevious&) {
    return spotlight_by_hand(previous_spotlight);
}

Motion Stage::on(const command::LockSpotlight& c) {
    if (c.locked != spotlight_locked) {
        spotlight_locked = c.locked;
        forget_director_evidence();
    }
    return Motion::Change;
}

Motion Stage::on(const command::AdjustSpotlightSize& c) {
    // Done in 64 bits and clamped to 0 to 3, so a negative delta cannot wrap the unsigned step; 0
    // and -1 gives 0, and 2 and +5 gives 3.
    const std::int64_t step = std::int64_t{spotlight_step} + c.delta;
    spotlight_step = static_cast<std::uint32_t>(std::clamp<std::int64_t>(step, 0, max_spotlight_step));
    return Motion::Change;
}

Motion Stage::on(const command::SetShared& c) {
    confirm_marks();
    return set_shared(c.display, c.shared);
}

Motion Stage::on(const command::ToggleSharedNumber& c) {
    if (c.number == 0 || c.number > screens().size()) {
        return Motion::Change;
    }
    confirm_marks();
    const Screen& s = screens()[c.number - 1];
    return set_shared(s.id, !s.shared);
}

Motion Stage::on(const command::SetLens& c) {
    // Modes other than Zoom always store factor 1; a Zoom with a non-finite factor leaves the lens
    // unchanged but still reframes.
    if (c.lens.mode != Lens::Mode::Zoom) {
        lens = Lens{c.lens.mode, 1.0};
    } else if (std::isfinite(c.lens.factor)) {
        lens = Lens{Lens::Mode::Zoom, std::clamp(c.lens.factor, 1.0, 8.0)};
    }
    return Motion::Reframe;
}

Motion Stage::on(const command::StepLensZoom&) {
    lens = stepped_zoom(lens);
    return Motion::Reframe;
}

Motion Stage::on(const command::SetFollow& c) {
    if (c.follow != follow) {
        follow = c.follow;
        forget_director_evidence();
    }
    return Motion::Change;
}

Motion Stage::on(const command::SetDeskLift& c) {
    if (c.enabled == desk_lift) {
        return Motion::Change;
    }
    desk_lift = c.enabled;
    if (!desk_lift) {
        return Motion::Change;
    }
    // Turning lift on in Desk layout with no tile lifted yet pulses the spotlight so the lifted
    // tile is noticed.
    if (layout == Layout::Desk && !any_tile_lifted() && spotlight) {
        pulse = Pulse{*spotlight, *clock, true};
    }
    return Motion::Move;
}

Motion Stage::on(const command::SetBlank& c) {
    return set_blank(c.display, c.blank);
}

Motion Stage::on(const command::SetNeverShare& c) {
    confirm_marks();
    set_never_share(c.display, c.locked);
    return Motion::Change;
}

// Panic sets the state directly instead of calling go and drops any held picture, so leaving panic
// can never resume a hold.
Motion Stage::on(const command::Panic&) {
    if (air != Air::Panic) {
        frozen.reset();
        air = Air::Panic;
        reset_director();
        raise(event::AirChanged{Air::Panic});
    }
    return Motion::Change;
}

Motion Stage::on(const command::RestoreFromPanic&) {
    if (air == Air::Panic) {
        go(Air::Slate);
    }
    // Cut is returned even when the stage was not in panic.
    return Motion::Cut;
}

Motion Stage::on(const command::GoLive&) {
    return air == Air::Slate || air == Air::Hold ? go(Air::Live) : Motion::Change;
}

Motion Stage::on(const command::GoToSlate&) {
    return air == Air::Live || air == Air::Hold ? go(Air::Slate) : Motion::Change;
}

Motion Stage::on(const command::SetHold& c) {
    if (c.hold && air == Air::Live) {
        // The picture is frozen before go, because go clears frozen, and it is installed
        // afterwards.
        auto picture = std::make_shared<const Frozen>(freeze());
        const Motion reason = go(Air::Hold);
        frozen = std::move(picture);
        return reason;
    }
    if (!c.hold && air == Air::Hold) {
        return go(Air::Live);
    }
    return Motion::Change;
}

Motion Stage::on(const command::MouseButton& c) {
    mouse_down = c.down;
    return Motion::Change;
}

Motion Stage::on(const command::SaveScene& c) {
    save_scene(c.slot);
    return Motion::Change;
}

Motion Stage::on(const command::RecallScene& c) {
    return recall_scene(c.slot);
}


Motion Stage::on(const command::Activity& c) {
    if (is_connected(c.display)) {
        observe_activity(c.display, c.kind);
    }
    return Motion::Change;
}

Motion Stage::on(const command::Cursor& c) {
    const bool valid = std::isfinite(c.x) && std::isfinite(c.y) && is_connected(c.display);
    // An invalid report clears the cursor, and the director is told no display but still receives
    // the raw coordinates.
    cursor = valid ? std::optional(CursorRecord{c.display, c.x, c.y}) : std::nullopt;
    observe_cursor(valid ? std::optional(c.display) : std::nullopt, c.x, c.y);
    return Motion::Reframe;
}

Motion Stage::on(const command::FrontWindow& c) {
    const bool connected = c.display && is_connected(*c.display);
    if (!connected) {
        front_window.reset();
    } else {
        const bool rect_valid = c.rect && std::isfinite(c.rect->x) && std::isfinite(c.rect->y) &&
                                std::isfinite(c.rect->w) && std::isfinite(c.rect->h) &&
                                c.rect->w > 0 && c.rect->h > 0;
        // A front window with a bad rectangle is still recorded with rect_valid false, so the
        // director sees its display while the arranger ignores the rectangle.
        front_window = FrontWindowRecord{c.display, rect_valid ? *c.rect : Rect{}, rect_valid};
    }
    observe_front_window(connected ? c.display : std::nullopt);
    return Motion::Reframe;
}

// A presenter who decides what is shared has seen the displays again.
void Stage::confirm_marks() {
    // The edit happens only when the flag is set, so an unchanged record is left alone.
    if (remembered->never_share_unsure) {
        remembered.edit().never_share_unsure = false;
    }
}

Motion Stage::set_shared(const std::string& display, bool share) {
    Screen* found = editable_screen(display);
    if (found == nullptr) {
        // For a display that is no longer connected, unsharing removes its placeholder and
        // remembers the withdrawal only if a placeholder existed.
        if (!share && remove_placeholder(display)) {
            remembered.edit().withdrawn.insert(display);
        }
        return Motion::Change;
    }
    if (!share) {
        // The withdrawal is remembered even for a screen that was already unshared.
        remembered.edit().withdrawn.insert(display);
        if (found->shared) {
            unshare(*found);
        }
        return Motion::Change;
    }
    // A screen that is already shared, or is never-share directly or through its family, cannot be
    // shared.
    if (found->shared || is_never_share(display)) {
        return Motion::Change;
    }
    found->shared = true;
    remembered.edit().withdrawn.erase(display);
    display_became_eligible(display);
    // The first screen to be shared takes the spotlight.
    if (!spotlight) {
        move_spotlight(display, false);
    }
    return Motion::Enter;
}

void Stage::unshare(Screen& s) {
    s.shared = false;
    forget_display(s.id);
    // Losing the spotlit screen moves the spotlight to the fallback, which may clear it.
    if (spotlight == s.id) {
        move_spotlight(fallback_spotlight(), false);
    }
}

bool Stage::remove_placeholder(std::string_view display) {
    const auto named = [&](const Departed& gone) { return gone.screen.id == display; };
    if (std::none_of(departed().begin(), departed().end(), named)) {
        return false;
    }
    std::erase_if(edit_departed(), named);
    drop_animation(display);
    return true;
}

// Unknown or unshared targets are ignored without recording a manual override.
Motion Stage::spotlight_by_hand(std::optional<std::string> display) {
    const Screen* s = display ? screen(*display) : nullptr;
    if (s == nullptr || !s->shared) {
        return Motion::Change;
    }
    record_manual_override();
    clear_had_spotlight();
    move_spotlight(std::move(display), false);
    return Motion::Move;
}

void Stage::clear_had_spotlight() {
    if (departed().empty()) {
        return;
    }
    for (Departed& gone : edit_departed()) {
        gone.had_spotlight = false;
    }
}

Motion Stage::set_blank(const std::string& display, bool blank) {
    Screen* target = editable_screen(display);
    const auto named = [&](const Departed& gone) { return gone.screen.id == display; };
    // A departed display's stored screen can also be blanked, so its placeholder follows the
    // setting.
    if (target == nullptr && std::any_of(departed().begin(), departed().end(), named)) {
        target = &std::find_if(edit_departed().begin(), edit_departed().end(), named)->screen;
    }
    if (target == nullptr) {
        return Motion::Change;
    }
    target->blank = blank;
    if (blank) {
        remembered.edit().blanked.insert(display);
        forget_director_display(display);
        return Motion::Change;
    }
    remembered.edit().blanked.erase(display);
    display_became_eligible(display);
    // Unblanking the spotlit display moves it back into view; others only change.
    return spotlight == display ? Motion::Move : Motion::Change;
}

void Stage::set_never_share(const std::string& display, bool locked) {
    if (!locked) {
        // If the display would still be indistinct through its family, it is recorded as told
        // apart so it stays shareable.
        remembered.edit().never_share.erase(display);
        if (is_connected(display) && is_indistinct(display)) {
            remembered.edit().told_apart.insert(display);
        }
        return;
    }
    if (remembered->told_apart.contains(display)) {
        remembered.edit().told_apart.erase(display);
    }
    // Such an id names no display the Stage can show (the desk refuses it too)
    // and could not be saved.
    if (!topology::is_utf8(display)) {
        return;
    }
    const bool known = is_connected(display) ||
                       std::any_of(departed().begin(), departed().end(),
                                   [&](const Departed& gone) { return gone.screen.id == display; });
    // Unknown ids that are not already covered are refused once the set holds
    // max_unknown_never_share entries.
    if (!is_never_share(display) && !known &&
        remembered->never_share.size() >= max_unknown_never_share) {
        return;
    }
    remembered.edit().never_share.insert(display);
    remove_placeholder(display);
    drop_animation(display);
    if (Screen* s = editable_screen(display)) {
        remembered.edit().withdrawn.insert(display);
        if (s->shared) {
            unshare(*s);
        }
    }
    // Marking one display can make others in its family indistinct, so those are unshared as well.
    unshare_indistinct();
}

void Stage::unshare_indistinct() {
    // An index is used, and screens() is read again each time, because edit_screens may replace
    // the storage that earlier references point into.
    for (std::size_t index = 0; index < screens().size(); ++index) {
        if (screens()[index].shared && is_indistinct(screens()[index].id)) {
            unshare(edit_screens()[index]);
        }
    }
}

// Sorted, so the key for a set of connected displays does not depend on their order.
Setup Stage::setup() const {
    Setup ids;
    for (const Screen& s : screens()) ids.push_back(s.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void Stage::save_scene(std::uint32_t slot) {
    // Only slots 1 to 9 are saved, and nothing is saved when no screens are connected.
    if (slot < 1 || slot > 9 || screens().empty()) {
        return;
    }
    const Setup key = setup();
    // A new setup is refused once 256 setups exist; an existing setup can always take more slots.
    if (!scenes->contains(key) && scenes->size() >= max_setups) {
        return;
    }
    // A loaded document may spread its scenes over more setups than saving
    // makes; a new slot must still leave a document the reader accepts.
    const auto for_setup = scenes->find(key);
    const bool new_slot = for_setup == scenes->end() || !for_setup->second.contains(slot);
    // Overwriting an existing slot is always allowed, since it does not raise the count.
    if (new_slot && scene_count() >= persist::max_scenes) {
        return;
    }
    StoredScene scene{lens, layout, spotlight_step, spotlight, {}};
    for (const Screen& s : screens()) {
        if (s.shared) scene.shared.insert(s.id);
    }
    scenes.edit()[key][slot] = std::move(scene);
}

std::size_t Stage::scene_count() const {
    std::size_t count = 0;
    for (const auto& [key, slots] : scenes.get()) count += slots.size();
    return count;
}

Motion Stage::recall_scene(std::uint32_t slot) {
    const auto for_setup = scenes->find(setup());
    if (for_setup == scenes->end() || !for_setup->second.contains(slot)) {
        return Motion::Change;
    }
    const StoredScene scene = for_setup->second.at(slot);
    layout = scene.layout;
    lens = scene.lens;
    // The clamp keeps a step from a loaded document within 0 to 3.
    spotlight_step = std::min(scene.spotlight_step, max_spotlight_step);
    bool entered = false;
    for (Screen& s : edit_screens()) {
        const bool wanted = scene.shared.contains(s.id);
        // Never-share screens stay unshared even when the scene lists them.
        if (wanted && !is_never_share(s.id) && !s.shared) {
            s.shared = true;
            remembered.edit().withdrawn.erase(s.id);
            entered = true;
        } else if (!wanted && s.shared) {
            // Screens are unshared directly here rather than through unshare, so the spotlight is
            // settled once, below.
            s.shared = false;
            remembered.edit().withdrawn.insert(s.id);
            forget_display(s.id);
        }
    }
    record_manual_override();
    clear_had_spotlight();
    const Screen* wanted = scene.spotlight ? screen(*scene.spotlight) : nullptr;
    const Screen* current = spotlight ? screen(*spotlight) : nullptr;
    // The scene's spotlight is used if it is now shared; otherwise the current spotlight is kept
    // while it stays shared, and the fallback is used when it does not.
    if (wanted != nullptr && wanted->shared) {
        move_spotlight(wanted->id, false);
    } else if (current == nullptr || !current->shared) {
        move_spotlight(fallback_spotlight(), false);
    }
    return entered ? Motion::Enter : Motion::Change;
}


// Any change of state takes the held picture away; it is resumed only when leaving Hold for a
// state other than Panic with the canvas size unchanged.
Motion Stage::go(Air target) {
    if (target == air) {
        return Motion::Change;
    }
    const Air old = air;
    const std::shared_ptr<const Frozen> held = std::exchange(frozen, nullptr);
    air = target;
    if (held && target != Air::Panic && old == Air::Hold &&
        held->canvas_width == canvas_width && held->canvas_height == canvas_height) {
        resume_from(*held);
    }
    reset_director();
    raise(event::AirChanged{target});
    // Leaving panic cuts, because nothing on screen matches the last picture.
    return old == Air::Panic ? Motion::Cut : Motion::Change;
}

}  // namespace zoriva::core
