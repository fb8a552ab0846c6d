/*
 * Turns the parts (displays), the chosen layout and the spotlight into the list of Targets the
 * animator consumes. arrange() finds the spotlit part and builds a Setup with the effective
 * layout, the canvas metrics and, in Desk mode with lift, the neighbour geometry. It then asks the
 * Lens tracker for a crop sized to the room that layout gives the spotlight. A per-layout function
 * appends the targets; only the spotlit part's tile carries the crop as its source rect. The
 * Spotlight layout also adds a ghost for the spotlit display's rail slot. The tracker is copied
 * from the input, updated or cleared, and returned in the Arrangement.
 */
#include "zoriva/core/arrange.hpp"

#include <algorithm>

#include "zoriva/core/layout.hpp"
#include "zoriva/core/lift.hpp"

namespace zoriva::core::arrange {

namespace {

using geometry::Size;
using geometry::unit_rect;
using layout::LayoutMetrics;

// Shadow alpha for the lifted tile.
constexpr double LIFTED_SHADOW = 0.6;

TileKind kind_of(const Part& part) {
    // A disconnected part is a placeholder even if it is also blank.
    if (!part.connected) {
        return TileKind::Placeholder;
    }
    return part.blank ? TileKind::Blank : TileKind::Live;
}

// Leaves lifted, ghost, shadow and label corner at their defaults; Part::ghost and Part::lifted
// set them.
Target target(const Part& part, TileRole role, TileKind kind, const Rect& dst, const Rect& src) {
    Target target;
    target.display = part.id;
    target.name = part.name;
    target.number = part.number;
    target.color_index = part.color_index;
    target.desk_frame = part.frame;
    target.scale = part.scale;
    target.role = role;
    target.kind = kind;
    target.dst = dst;
    target.src = src;
    return target;
}

// By default the source is the whole display.
Target tile(const Part& part, TileRole role, const Rect& dst, const Rect& src = unit_rect) {
    return target(part, role, kind_of(part), dst, src);
}

// Everything the layouts share once the spotlit part is known.
struct Setup {
    const Input& input;
    std::size_t spot;  // index of the spotlit part
    // Solo whenever there is exactly one part, whatever layout was asked for.
    Layout layout;     // effective
    LayoutMetrics metrics;
    double fraction;
    std::vector<double> aspects;
    // True only in Desk layout with lift turned on and a non-blank spotlight.
    bool lift;
    std::vector<lift::Neighbour> neighbours;  // only with Lift
    Rect lift_box;                            // reserved, only with Lift

    const Part& spotlit() const { return input.parts[spot]; }
};

// The Lens's answer for the spotlight.
struct Crop {
    Rect src = unit_rect;
    bool cropping = false;
    double aspect = 1;  // of the content shown, width / height
};

// Position of the first part with that id; nullopt when there is no id or no match.
std::optional<std::size_t> index_of(const std::vector<Part>& parts,
                                    const std::optional<std::string>& id) {
    if (!id) {
        return std::nullopt;
    }
    const auto found =
        std::find_if(parts.begin(), parts.end(), [&](const Part& part) { return part.id == *id; });
    if (found == parts.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - parts.begin());
}

Setup setup_for(const Input& input, std::size_t spot) {
    Setup setup{input,
                spot,
                input.parts.size() == 1 ? Layout::Solo : input.layout,
                LayoutMetrics::from_canvas(input.canvas_width, input.canvas_height),
                layout::rail_fraction(input.spotlight_step),
                {},
                false,
                {},
                {}};
    setup.aspects.reserve(input.parts.size());
    for (const Part& part : input.parts) {
        setup.aspects.push_back(geometry::sanitized_aspect(part.frame));
    }
    setup.lift = setup.layout == Layout::Desk && input.desk_lift && !setup.spotlit().blank;
    if (setup.lift) {
        const Rect& spotlit = setup.spotlit().frame;
        for (std::size_t i = 0; i < input.parts.size(); ++i) {
            if (i != spot) {
                const Rect& desk = input.parts[i].frame;
                // Each neighbour keeps its part index so the context tiles can be put back into
                // part order later.
                setup.neighbours.push_back({i, desk, lift::side(spotlit, desk)});
            }
        }
        setup.lift_box = lift::box(setup.neighbours, setup.metrics);
    }
    return setup;
}

// The room the layout gives the spotlight, or none when the Lens has no say.
std::optional<Size> spotlight_box(const Setup& setup) {
    const LayoutMetrics& m = setup.metrics;
    const Rect available = m.available();
    switch (setup.layout) {
        case Layout::Spotlight:
            // Available width less the rail's share and one gap. Example: 1800 wide, fraction
            // 0.25, gap 20 gives 1330.
            return Size{available.w * (1 - setup.fraction) - m.gap, available.h};
        case Layout::Split: {
            const std::vector<Rect> rects = layout::split(setup.aspects, m);
            // Guards against split returning fewer rects than there are parts.
            if (setup.spot >= rects.size()) {
                return std::nullopt;
            }
            return Size{rects[setup.spot].w, rects[setup.spot].h};
        }
        case Layout::Inset:
            // Full canvas less inset_margin on each side, the same room inset() uses.
            return Size{m.canvas_width - 2 * m.inset_margin, m.canvas_height - 2 * m.inset_margin};
        case Layout::Solo:
            return Size{available.w, available.h};
        case Layout::Desk:
            break;
    }
    // Desk gives the Lens room only when lifting; otherwise the Lens has no say.
    if (setup.lift) {
        return Size{setup.lift_box.w, setup.lift_box.h};
    }
    return std::nullopt;
}

lens::LensInput lens_input(const Setup& setup, const Size& box) {
    const Input& input = setup.input;
    const Part& spotlit = setup.spotlit();
    // The cursor and window start empty and are filled only when they are on the spotlit display.
    lens::LensInput lens{std::nullopt,  std::nullopt, input.lens, spotlit.id,
                         spotlit.frame, box,          setup.lift};
    if (input.cursor && input.cursor->display == spotlit.id) {
        lens.cursor = input.cursor->at;
    }
    if (input.front_window && input.front_window->display == spotlit.id) {
        lens.window = input.front_window->rect;
    }
    return lens;
}

Crop crop_for(const Setup& setup, const std::optional<Size>& box, lens::Tracker& tracker) {
    const Rect& display = setup.spotlit().frame;
    // With no room, or a blank spotlight, the tracker is cleared and the whole display is shown at
    // its own aspect.
    if (!box || setup.spotlit().blank) {
        tracker.clear();
        return {unit_rect, false, geometry::sanitized_aspect(display)};
    }
    const Rect crop = tracker.frame(lens_input(setup, *box));
    // A degenerate frame is never cropped, whatever NaN comparisons say.
    const bool cropping = geometry::has_area(display) && !(crop == display);
    // src is the crop relative to the display. The aspect is the crop's, so the layouts size the
    // tile to the cropped content.
    return {cropping ? crop.normalized_in(display) : unit_rect, cropping,
            geometry::sanitized_aspect(crop)};
}

void desk(const Setup& setup, std::vector<Target>& targets) {
    std::vector<Rect> frames;
    frames.reserve(setup.input.parts.size());
    for (const Part& part : setup.input.parts) {
        frames.push_back(part.frame);
    }
    const std::vector<Rect> rects = layout::desk(frames, setup.metrics);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // The desk layout shows whole displays, so no crop applies here.
        targets.push_back(tile(setup.input.parts[i], TileRole::Primary, rects[i]));
    }
}

void lifted(const Setup& setup, const Crop& crop, std::vector<Target>& targets) {
    // A cropped frame outside Zoom fills the lift box as it is. Otherwise the tile is fitted to
    // the content aspect inside the box, and the context tiles are placed around whichever box
    // results.
    const bool shaped = crop.cropping && setup.input.lens.mode != Lens::Mode::Zoom;
    const Rect box = shaped ? setup.lift_box : layout::fit_inside(crop.aspect, setup.lift_box);
    std::vector<lift::Placed> placed =
        lift::context(box, setup.spotlit().frame, setup.neighbours, setup.metrics);
    // Sorted by part index, so the target order does not depend on the order lift::context
    // returns.
    std::sort(placed.begin(), placed.end(),
              [](const lift::Placed& a, const lift::Placed& b) { return a.index < b.index; });
    for (const lift::Placed& context : placed) {
        Target target = tile(setup.input.parts[context.index], TileRole::Context, context.rect);
        target.label_corner = lift::label_corner(context, box);
        targets.push_back(std::move(target));
    }
    // The lifted spotlight comes after its context tiles.
    targets.push_back(setup.spotlit().lifted(box, crop.src));
}

void spotlight(const Setup& setup, const Size& box, const Crop& crop,
               std::vector<Target>& targets) {
    const std::vector<Rect> rail = layout::rail(setup.aspects, setup.metrics, setup.fraction);
    // The rail is laid out over every part, so the spotlit display keeps its own slot, filled by a
    // ghost.
    targets.push_back(setup.spotlit().ghost(rail[setup.spot]));
    for (std::size_t i = 0; i < rail.size(); ++i) {
        if (i != setup.spot) {
            targets.push_back(tile(setup.input.parts[i], TileRole::Context, rail[i]));
        }
    }
    const double margin = setup.metrics.margin;
    // The spotlight's room starts at the margin corner and has the size spotlight_box gave.
    const Rect room{margin, margin, box.w, box.h};
    targets.push_back(tile(setup.spotlit(), TileRole::Spotlight,
                           layout::fit_inside(crop.aspect, room), crop.src));
}

void split(const Setup& setup, const Crop& crop, std::vector<Target>& targets) {
    std::vector<double> aspects = setup.aspects;
    // The spotlit cell is sized for the cropped content, not the whole display.
    aspects[setup.spot] = crop.aspect;
    const std::vector<Rect> rects = layout::split(aspects, setup.metrics);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& src = i == setup.spot ? crop.src : unit_rect;
        targets.push_back(tile(setup.input.parts[i], TileRole::Primary, rects[i], src));
    }
}

void inset(const Setup& setup, const Crop& crop, std::vector<Target>& targets) {
    const LayoutMetrics& m = setup.metrics;
    const Rect room{m.inset_margin, m.inset_margin, m.canvas_width - 2 * m.inset_margin,
                    m.canvas_height - 2 * m.inset_margin};
    targets.push_back(tile(setup.spotlit(), TileRole::Spotlight,
                           layout::fit_inside(crop.aspect, room), crop.src));
    std::vector<double> aspects;
    aspects.reserve(setup.aspects.size());
    // Insets are laid out for every part but the spotlight, in part order; r walks those rects.
    for (std::size_t i = 0; i < setup.aspects.size(); ++i) {
        if (i != setup.spot) {
            aspects.push_back(setup.aspects[i]);
        }
    }
    const std::vector<Rect> rects = layout::insets(aspects, m);
    for (std::size_t i = 0, r = 0; i < setup.input.parts.size(); ++i) {
        if (i != setup.spot) {
            targets.push_back(tile(setup.input.parts[i], TileRole::Context, rects[r++]));
        }
    }
}

void solo(const Setup& setup, const Crop& crop, std::vector<Target>& targets) {
    // The only tile, fitted to the content aspect inside the available area.
    targets.push_back(tile(setup.spotlit(), TileRole::Spotlight,
                           layout::fit_inside(crop.aspect, setup.metrics.available()), crop.src));
}

}  // namespace

Target Part::ghost(const Rect& dst) const {
    Target slot = target(*this, TileRole::Context, TileKind::Ghost, dst, unit_rect);
    slot.ghost = true;
    return slot;
}

Target Part::lifted(const Rect& dst, const Rect& src) const {
    Target spotlight = target(*this, TileRole::Spotlight, kind_of(*this), dst, src);
    spotlight.lifted = true;
    spotlight.shadow_alpha = LIFTED_SHADOW;
    return spotlight;
}

// Skips ghosts, so the display's real tile is found. The returned pointer points into targets and
// is nullptr when the display has no tile.
const Target* Arrangement::content(std::string_view display) const {
    const auto found = std::find_if(targets.begin(), targets.end(), [&](const Target& target) {
        return !target.ghost && target.display == display;
    });
    return found == targets.end() ? nullptr : &*found;
}

Arrangement arrange(const Input& input) {
    Arrangement result;
    result.tracker = input.tracker;
    const std::optional<std::size_t> spot = index_of(input.parts, input.spotlight);
    // A missing or unknown spotlight gives an empty arrangement, with no layout and a cleared
    // tracker.
    if (!spot) {
        result.tracker.clear();
        return result;
    }
    const Setup setup = setup_for(input, *spot);
    result.layout = setup.layout;
    const std::optional<Size> box = spotlight_box(setup);
    const Crop crop = crop_for(setup, box, result.tracker);
    result.lens_active = crop.cropping;
    // A blank spotlight reports no box.
    if (!setup.spotlit().blank) {
        result.spotlight_box = box;
    }

    // One extra slot covers the ghost in the Spotlight layout.
    result.targets.reserve(input.parts.size() + 1);
    switch (setup.layout) {
        case Layout::Desk:
            if (setup.lift) {
                lifted(setup, crop, result.targets);
            } else {
                desk(setup, result.targets);
            }
            break;
        case Layout::Spotlight:
            // spotlight_box always returns a size for Spotlight, so *box is set here.
            spotlight(setup, *box, crop, result.targets);
            break;
        case Layout::Split:
            split(setup, crop, result.targets);
            break;
        case Layout::Inset:
            inset(setup, crop, result.targets);
            break;
        case Layout::Solo:
            solo(setup, crop, result.targets);
            break;
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const Part& part) {
    return out << "Part(" << part.id << " #" << part.number << " " << part.frame
               << (part.blank ? " blank" : "") << (part.connected ? "" : " departed") << ")";
}

std::ostream& operator<<(std::ostream& out, const Cursor& cursor) {
    return out << "Cursor(" << cursor.display << " " << cursor.at << ")";
}

std::ostream& operator<<(std::ostream& out, const FrontWindow& window) {
    return out << "FrontWindow(" << window.display << " " << window.rect << ")";
}

std::ostream& operator<<(std::ostream& out, const Input& input) {
    // A missing spotlight prints as "-".
    out << "Input(" << input.layout << " spotlight " << input.spotlight.value_or("-") << " lens "
        << input.lens << (input.desk_lift ? " lift" : "") << " step " << input.spotlight_step
        << " canvas " << input.canvas_width << "x" << input.canvas_height;
    for (const Part& part : input.parts) {
        out << "\n  " << part;
    }
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const Arrangement& arrangement) {
    out << "Arrangement(";
    if (arrangement.layout) {
        out << *arrangement.layout;
    } else {
        out << "empty";
    }
    out << (arrangement.lens_active ? ", lens" : "");
    for (const Target& target : arrangement.targets) {
        out << "\n  " << target;
    }
    return out << ")";
}

}  // namespace zoriva::core::arrange
