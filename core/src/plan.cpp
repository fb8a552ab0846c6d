// Recomputing the picture, composing each frame's tiles, and publishing what
// the interface and capture see.
#include <algorithm>
#include <cmath>

#include "zoriva/core/layout.hpp"
#include "zoriva/core/motion_response.hpp"
#include "zoriva/core/stage.hpp"
#include "zoriva/core/topology.hpp"

namespace zoriva::core {

namespace {

// Density floor, in image pixels per desk point, that counts as readable; the readability grading
// and both density checks in suggest use it.
constexpr double reading_floor = 0.75;
// Frame alpha given to the spotlit tile's ring before any landing pulse is added on top.
constexpr double spotlight_ring = 0.4;
constexpr double pulse_length = 1.2;     // seconds the landing pulse fades over
constexpr double full_label_time = 2.5;  // seconds the name shows after landing
// Smallest capture width in pixels that pending_needs_at asks for, unless the display's own scale
// is lower.
constexpr double min_capture_width = 320;
constexpr std::uint32_t spotlight_fps = 30;
constexpr std::uint32_t context_fps = 5;

double positive_or(double value, double fallback) {
    return std::isfinite(value) && value > 0 ? value : fallback;
}

// Grades a density: 1.0 or more is Crisp, 0.75 up to 1.0 is Readable, 0.5 up to 0.75 is
// HeadlinesOnly, and anything lower, NaN included, is ShapeOnly.
Readability readability(double px_per_pt) {
    if (px_per_pt >= 1.0) return Readability::Crisp;
    if (px_per_pt >= reading_floor) return Readability::Readable;
    if (px_per_pt >= 0.5) return Readability::HeadlinesOnly;
    return Readability::ShapeOnly;
}

double px_per_pt(const Target& target) {
    return animation::density(target.dst, target.src, target.desk_frame);
}

// At least 2 and even, from a side in desk points and a density.
std::uint32_t capture_side(double points, double density) {
    // The tiny subtraction keeps a product that floating point puts just above a whole number from
    // rounding up one pixel, so 1440 points at density 1.0000000001 still gives 1440.
    const double pixels = std::ceil(points * density - 0.000001);
    if (!std::isfinite(pixels) || pixels <= 2) {
        return 2;
    }
    // The cap is the largest even 32-bit value, so adding one to an odd side can never wrap; for
    // example 1441 points at density 1 gives 1441 and then 1442.
    const auto side = static_cast<std::uint32_t>(std::min(pixels, 4294967294.0));
    return side + side % 2;
}

// The destination clamped into the canvas.
Rect clamp_into(const Rect& dst, double width, double height) {
    // A tile larger than the canvas is cut to the canvas size first, and then the origin is
    // clamped so the whole tile lies inside; for example dst {-10, 50, 2000, 100} on 1920 by 1080
    // becomes {0, 50, 1920, 100}.
    Rect out{0, 0, std::min(dst.w, width), std::min(dst.h, height)};
    out.x = std::clamp(dst.x, 0.0, std::max(width - out.w, 0.0));
    out.y = std::clamp(dst.y, 0.0, std::max(height - out.h, 0.0));
    return out;
}

// The source clamped into the display and given the destination's shape.
Rect same_shape(const Rect& source, const Rect& dst, const Rect& desk) {
    // The source is in unit coordinates of the display, so its size is capped at 1 and its origin
    // kept where the rectangle still fits.
    Rect src{0, 0, std::min(source.w, 1.0), std::min(source.h, 1.0)};
    src.x = std::clamp(source.x, 0.0, std::max(1.0 - src.w, 0.0));
    src.y = std::clamp(source.y, 0.0, std::max(1.0 - src.h, 0.0));
    // A NaN or empty source is returned only clamped, because the aspect arithmetic below would
    // divide by its height.
    if (!(std::isfinite(src.w) && std::isfinite(src.h) && src.w > 0 && src.h > 0)) {
        return src;
    }
    // a is the display's aspect, d is the tile's aspect, and s is the source's aspect in desk
    // terms; positive_or turns zero, infinite or NaN ratios into 1.
    const double a = positive_or(desk.w / desk.h, 1.0);
    const double d = positive_or(dst.w / dst.h, 1.0);
    const double s = positive_or(src.w * a / src.h, 1.0);
    // A source wider than the tile is narrowed and a taller one is shortened, both around their
    // centre; for example a full 16:9 source in a square tile gives s 1.778 and d 1, so width
    // 0.5625 at x 0.21875.
    if (s > d) {
        const double narrowed = src.w * d / s;
        src.x += (src.w - narrowed) / 2;
        src.w = narrowed;
    } else {
        const double shortened = src.h * s / d;
        src.y += (src.h - shortened) / 2;
        src.h = shortened;
    }
    return src;
}

}  // namespace

// Shared connected screens are numbered by their place in screens(), which matches describe;
// departed screens keep their stored position and carry false in the last field.
std::vector<arrange::Part> Stage::parts() const {
    std::vector<arrange::Part> result;
    for (std::size_t i = 0; i < screens().size(); ++i) {
        const Screen& s = screens()[i];
        if (s.shared) {
            result.push_back({s.id, s.name, s.frame, s.scale, s.color_index,
                              static_cast<std::uint32_t>(i + 1), s.blank, true});
        }
    }
    for (const Departed& gone : departed()) {
        const Screen& s = gone.screen;
        result.push_back({s.id, s.name, s.frame, s.scale, s.color_index, gone.position, s.blank, false});
    }
    // The stable sort keeps the insertion order for parts that desk_order treats as equal, so
    // connected screens stay ahead of departed ones.
    std::stable_sort(result.begin(), result.end(), [](const arrange::Part& a, const arrange::Part& b) {
        return topology::desk_order(a.frame, a.id, b.frame, b.id);
    });
    return result;
}

arrange::Input Stage::arrangement_input() const {
    arrange::Input input;
    input.parts = parts();
    input.spotlight = spotlight;
    input.layout = layout;
    input.desk_lift = desk_lift;
    input.spotlight_step = spotlight_step;
    input.lens = lens;
    input.canvas_width = canvas_width;
    input.canvas_height = canvas_height;
    // A cursor or front window reaches the arranger only when it was recorded for a connected
    // display, and a front window also needs a valid rectangle.
    if (cursor) {
        input.cursor = arrange::Cursor{cursor->display, {cursor->x, cursor->y}};
    }
    if (front_window && front_window->display && front_window->rect_valid) {
        input.front_window = arrange::FrontWindow{*front_window->display, front_window->rect};
    }
    // The tracker is carried over from the current arrangement so the arranger continues from its
    // own earlier state.
    input.tracker = arrangement().tracker;
    return input;
}

// Runs after every command: the arrangement is rebuilt, the animator is sent toward the new
// targets with the command's motion, and the published snapshot is marked for rebuilding.
void Stage::refresh(Motion reason) {
    const double t = clock.value_or(0);
    arranged = std::make_shared<const arrange::Arrangement>(arrange::arrange(arrangement_input()));
    edit_animator().retarget(arrangement().targets, reason, t);
    snapshot_stale = true;
    // A pending landing pulse is timed to start once this move's response time has passed, which
    // replaces the start move_spotlight guessed.
    if (pulse && pulse->pending) {
        pulse->start = t + animation::response(reason);
        pulse->pending = false;
    }
}

// Gives the tile kind and the desk frame for an actor right now, or nothing when the actor must
// not be drawn.
std::optional<std::pair<TileKind, Rect>> Stage::kind_now(const animation::Actor& actor) const {
    if (is_never_share(actor.display)) {
        return std::nullopt;
    }
    if (const Screen* s = screen(actor.display)) {
        if (!s->shared) return std::nullopt;
        if (actor.ghost) return std::pair{TileKind::Ghost, s->frame};
        return std::pair{s->blank ? TileKind::Blank : TileKind::Live, s->frame};
    }
    // A display that is no longer connected shows only as a non-ghost placeholder at the actor's
    // remembered desk frame.
    if (!actor.ghost && actor.kind == TileKind::Placeholder) {
        return std::pair{TileKind::Placeholder, actor.desk_frame};
    }
    return std::nullopt;
}

Tile Stage::tile(const animation::Actor& actor, TileKind kind, const Rect& desk,
                 const animation::Pose& pose, double t) const {
    const auto metrics = layout::LayoutMetrics::from_canvas(canvas_width, canvas_height);
    // Counts the non-ghost targets, which decides whether the ring and numeral labels make sense.
    const std::size_t contents = std::count_if(arrangement().targets.begin(), arrangement().targets.end(),
                                               [](const Target& target) { return !target.ghost; });
    const bool spotlit = !actor.ghost && spotlight == actor.display;
    const bool pulsing = !actor.ghost && pulse && pulse->display == actor.display;
    // Minus one outside a pulse, so both the pulse window and the full-label window below are
    // missed.
    const double since_landing = pulsing ? t - pulse->start : -1;

    Tile tile;
    tile.display = actor.display;
    tile.number = actor.number;
    tile.name = actor.name;
    tile.color_index = actor.color_index;
    tile.kind = kind;
    tile.role = actor.role;
    tile.dst = clamp_into(pose.dst, canvas_width, canvas_height);
    tile.src = same_shape(pose.src, tile.dst, desk);
    tile.opacity = std::clamp(pose.opacity, 0.0, 1.0);
    tile.shadow_alpha = std::clamp(pose.shadow, 0.0, 1.0);
    tile.label_corner = actor.label_corner;
    // For example, a 100 by 60 tile gets a radius of 7.2 when 12 units are larger than that.
    tile.corner_radius = std::min(12 * metrics.unit, 0.12 * std::min(tile.dst.w, tile.dst.h));

    // The ring needs the spotlight, an arranged layout that is not Solo and more than one content
    // tile.
    const bool ring = spotlit && arrangement().layout && *arrangement().layout != Layout::Solo && contents > 1;
    const double base = ring ? spotlight_ring : 0.0;
    const double progress = since_landing / pulse_length;
    // The pulse fades along 1 minus the cube of its progress; at 0.6 seconds the progress is 0.5,
    // p is 0.875, and with the 0.4 ring the alpha is 0.4 + 0.875 * 0.6 = 0.925.
    const double p = since_landing >= 0 && since_landing < pulse_length ? 1 - progress * progress * progress : 0.0;
    tile.frame_alpha = std::clamp(base + p * (1 - base), 0.0, 1.0);

    if (actor.ghost) {
        tile.label = LabelStyle::Numeral;
    } else if (kind == TileKind::Placeholder) {
        tile.label = LabelStyle::Hidden;
    } else if (since_landing >= 0 && since_landing < full_label_time) {
        tile.label = LabelStyle::Full;
    } else {
        tile.label = contents > 1 ? LabelStyle::Numeral : LabelStyle::Hidden;
    }
    return tile;
}

// Panic draws nothing; otherwise tiles go into the vector back to front, and faded-out actors are
// skipped.
std::vector<Tile> Stage::compose(double t) const {
    std::vector<Tile> tiles;
    if (air == Air::Panic) {
        return tiles;
    }
    tiles.reserve(animator().actors().size());
    // Back to front by depth, the animator's order within one depth.
    for (std::uint8_t depth = 0; depth <= animation::max_depth; ++depth) {
        for (const animation::Actor& actor : animator().actors()) {
            if (actor.faded_out(t) || actor.depth(t) != depth) continue;
            if (const auto kind = kind_now(actor)) {
                tiles.push_back(tile(actor, kind->first, kind->second, actor.pose(t), t));
            }
        }
    }
    return tiles;
}

// Fills the fixed-size pending list with one entry per capturable screen that some visible
// non-ghost actor shows, and returns how many were written; screens beyond the list's capacity are
// skipped.
std::size_t Stage::pending_needs_at(double t, PendingNeeds& pending) const {
    std::size_t count = 0;
    if (air == Air::Panic) {
        return count;
    }
    for (const Screen& s : screens()) {
        if (!may_capture(s) || count == pending.size()) continue;
        bool seen = false;
        bool readable = false;
        double density = 0;
        for (const animation::Actor& actor : animator().actors()) {
            if (actor.display != s.id || actor.ghost || actor.faded_out(t)) continue;
            seen = true;
            // Any role other than Context raises the screen to the spotlight frame rate.
            readable = readable || actor.role != TileRole::Context;
            density = std::max(density, actor.capture_density(t));
        }
        if (!seen) continue;
        // The width floor is applied before the cap at the display's scale, so the scale wins; for
        // example a 1920 by 1080 screen at density 0.1 and scale 2 gets 0.1667, giving 320 by 180.
        density = std::min(std::max(density, min_capture_width / s.frame.w), s.scale);
        pending[count++] = {&s, capture_side(s.frame.w, density), capture_side(s.frame.h, density),
                          readable ? spotlight_fps : context_fps};
    }
    return count;
}

// Copies the pending entries into needs that hold display ids, so the result does not depend on
// pointers into screens().
std::vector<CaptureNeed> Stage::capture_needs_at(double t) const {
    PendingNeeds pending;
    const std::size_t count = pending_needs_at(t, pending);
    std::vector<CaptureNeed> needs;
    needs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        needs.push_back({pending[i].screen->id, pending[i].pixel_width, pending[i].pixel_height,
                         pending[i].frames_per_second});
    }
    return needs;
}

std::vector<DisplayState> Stage::describe() const {
    std::vector<DisplayState> states;
    states.reserve(screens().size());
    for (std::size_t i = 0; i < screens().size(); ++i) {
        const Screen& s = screens()[i];
        DisplayState state;
        state.id = s.id;
        state.number = static_cast<std::uint32_t>(i + 1);
        state.name = s.name;
        state.color_index = s.color_index;
        state.shared = s.shared;
        state.blank = s.blank;
        state.never_share = is_never_share(s.id);
        state.indistinct = is_indistinct(s.id);
        state.desk_frame = s.frame;
        if (const Target* content = arrangement().content(s.id)) {
            state.in_picture = true;
            state.role = content->role;
            state.canvas_frame = content->dst;
            // Readability and density exist only for displays that have a content target in the
            // arrangement.
            state.px_per_pt = px_per_pt(*content);
            state.readability = readability(*state.px_per_pt);
        }
        states.push_back(std::move(state));
    }
    return states;
}

// Gives at most one suggestion, checked in order: a split between the two displays the director
// names, the spotlight when a desk shows nothing readable, then the lens for an unreadable spotlit
// tile.
std::optional<Suggestion> Stage::suggest() const {
    if (!arrangement().layout) {
        return std::nullopt;
    }
    // This test uses the requested layout, while the checks below use the layout the arrangement
    // actually produced.
    const bool spotlight_layout = layout == Layout::Spotlight || layout == Layout::Inset || layout == Layout::Solo;
    if (const auto& pair = director().suggestion(); spotlight_layout && pair) {
        const auto position = [&](const std::string& id) {
            return std::find_if(screens().begin(), screens().end(), [&](const Screen& s) { return s.id == id; });
        };
        const auto a = position(pair->first);
        const auto b = position(pair->second);
        if (a != screens().end() && b != screens().end() && a->shared && b->shared) {
            // The pair is ordered by position in screens(), so the same two displays always give
            // the same suggestion.
            return a < b ? Suggestion{Suggestion::Kind::SplitBounce, a->id, b->id}
                         : Suggestion{Suggestion::Kind::SplitBounce, b->id, a->id};
        }
    }
    if (*arrangement().layout == Layout::Desk) {
        bool any_live = false;
        bool any_readable = false;
        for (const Target& target : arrangement().targets) {
            if (target.kind != TileKind::Live || target.ghost) continue;
            any_live = true;
            any_readable = any_readable || px_per_pt(target) >= reading_floor;
        }
        return any_live && !any_readable ? std::optional(Suggestion{Suggestion::Kind::UseSpotlight, {}, {}})
                                         : std::nullopt;
    }
    const Target* spotlit = spotlight ? arrangement().content(*spotlight) : nullptr;
    // The negated comparison also treats a NaN density as unreadable.
    if (lens.mode == Lens::Mode::Off && spotlit != nullptr && spotlit->kind == TileKind::Live &&
        !(px_per_pt(*spotlit) >= reading_floor)) {
        return Suggestion{Suggestion::Kind::EnableLens, {}, {}};
    }
    return std::nullopt;
}

Snapshot Stage::compose_snapshot() const {
    Snapshot s;
    s.air = air;
    s.layout = layout;
    s.follow = follow;
    s.lens = lens;
    s.lens_active = arrangement().lens_active;
    s.desk_lift = desk_lift;
    s.spotlight_locked = spotlight_locked;
    s.spotlight = spotlight;
    s.canvas_width = canvas_width;
    s.canvas_height = canvas_height;
    s.displays = describe();
    s.suggestion = suggest();
    s.never_share_unsure = remembered->never_share_unsure;
    return s;
}

// Brings a held picture in line with sharing changes made during the hold without freezing again;
// frozen must be set when this is called.
void Stage::filter_held_picture() {
    Frozen held = *frozen;
    std::erase_if(held.tiles, [&](const Tile& tile) {
        const Screen* s = screen(tile.display);
        // Tiles of never-share displays, of unshared connected screens, and ghosts of displays
        // that have gone are dropped.
        return is_never_share(tile.display) || (s != nullptr && !s->shared) ||
               (s == nullptr && tile.kind == TileKind::Ghost);
    });
    for (Tile& tile : held.tiles) {
        const Screen* s = screen(tile.display);
        if (s == nullptr) {
            tile.kind = TileKind::Placeholder;
        } else if (s->blank && tile.kind == TileKind::Live) {
            tile.kind = TileKind::Blank;
        }
    }
    std::erase_if(held.needs, [&](const CaptureNeed& need) {
        const Screen* s = screen(need.display);
        return s == nullptr || !may_capture(*s);
    });
    // A new Frozen is made only when something changed, so an unchanged hold keeps the same shared
    // object.
    if (held != *frozen) {
        frozen = std::make_shared<const Frozen>(std::move(held));
    }
}

bool Stage::is_animating(double t) const {
    if (air != Air::Slate && air != Air::Live) {
        return false;
    }
    // The pulse counts until the full label ends, which comes later than the 1.2-second fade.
    return animator().is_animating(t) || (pulse && t < pulse->start + full_label_time) ||
           next_due().has_value();
}

Frozen Stage::freeze() const {
    const double t = clock.value_or(0);
    return Frozen{compose(t), capture_needs_at(t), animator().stilled(t), spotlight, canvas_width,
                  canvas_height};
}

// Rebuilds the animator from the held actors that were in the held picture, matched by display and
// ghost state, and whose display still sits at the same desk frame.
void Stage::resume_from(const Frozen& held) {
    const auto in_held_picture = [&](const animation::Actor& actor) {
        return std::any_of(held.tiles.begin(), held.tiles.end(), [&](const Tile& tile) {
            return tile.display == actor.display && (tile.kind == TileKind::Ghost) == actor.ghost;
        });
    };
    const auto still_on_desk = [&](const animation::Actor& actor) {
        if (const Screen* s = screen(actor.display)) {
            // A connected display must match the actor's desk frame, and its actor must not be a
            // placeholder; a departed one must match the frame stored for it.
            return actor.kind != TileKind::Placeholder && s->frame == actor.desk_frame;
        }
        return std::any_of(departed().begin(), departed().end(), [&](const Departed& gone) {
            return gone.screen.id == actor.display && gone.screen.frame == actor.desk_frame;
        });
    };
    std::vector<animation::Actor> kept;
    for (const animation::Actor& actor : held.actors) {
        if (in_held_picture(actor) && still_on_desk(actor)) kept.push_back(actor);
    }
    motion = Shared<animation::Animator>(animation::Animator(std::move(kept)));
    if (!spotlight) {
        pulse.reset();
    } else if (held.spotlight != spotlight) {
        pulse = Pulse{*spotlight, clock.value_or(0), true};
    }
}

}  // namespace zoriva::core
