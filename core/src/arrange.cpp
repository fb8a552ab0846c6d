#include "zoriva/core/arrange.hpp"

#include <algorithm>

#include "zoriva/core/layout.hpp"
#include "zoriva/core/lift.hpp"

namespace zoriva::core::arrange {

namespace {

using geometry::Size;
using geometry::unit_rect;
using layout::LayoutMetrics;

constexpr double LIFTED_SHADOW = 0.6;

TileKind kind_of(const Part& part) {
    if (!part.connected) {
        return TileKind::Placeholder;
    }
    return part.blank ? TileKind::Blank : TileKind::Live;
}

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

Target tile(const Part& part, TileRole role, const Rect& dst, const Rect& src = unit_rect) {
    return target(part, role, kind_of(part), dst, src);
}

// Everything the layouts share once the spotlit part is known.
struct Frame {
    const Input& input;
    std::size_t spot;  // index of the spotlit part
    Layout layout;     // effective
    LayoutMetrics metrics;
    double fraction;
    std::vector<double> aspects;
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

std::optional<std::size_t> index_of(const std::vector<Part>& parts,
                                     const std::optional<std::string>& id) {
    if (!id) {
        return std::nullopt;
    }
    const auto found = std::find_if(parts.begin(), parts.end(),
                                    [&](const Part& part) { return part.id == *id; });
    if (found == parts.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - parts.begin());
}

Frame frame_for(const Input& input, std::size_t spot) {
    Frame frame{input,
                spot,
                input.parts.size() == 1 ? Layout::Solo : input.layout,
                LayoutMetrics::from_canvas(input.canvas_width, input.canvas_height),
                layout::rail_fraction(input.spotlight_step),
                {},
                false,
                {},
                {}};
    frame.aspects.reserve(input.parts.size());
    for (const Part& part : input.parts) {
        frame.aspects.push_back(geometry::sanitized_aspect(part.frame));
    }
    frame.lift = frame.layout == Layout::Desk && input.desk_lift && !frame.spotlit().blank;
    if (frame.lift) {
        const Rect& spotlit = frame.spotlit().frame;
        for (std::size_t i = 0; i < input.parts.size(); ++i) {
            if (i != spot) {
                const Rect& desk = input.parts[i].frame;
                frame.neighbours.push_back({i, desk, lift::side(spotlit, desk)});
            }
        }
        frame.lift_box = lift::box(frame.neighbours, frame.metrics);
    }
    return frame;
}

// The room the layout gives the spotlight, or none when the Lens has no say.
std::optional<Size> spotlight_box(const Frame& frame) {
    const LayoutMetrics& m = frame.metrics;
    const Rect available = m.available();
    switch (frame.layout) {
        case Layout::Spotlight:
            return Size{available.w * (1 - frame.fraction) - m.gap, available.h};
        case Layout::Split: {
            const std::vector<Rect> rects = layout::split(frame.aspects, m);
            if (frame.spot >= rects.size()) {
                return std::nullopt;
            }
            return Size{rects[frame.spot].w, rects[frame.spot].h};
        }
        case Layout::Inset:
            return Size{m.canvas_width - 2 * m.inset_margin, m.canvas_height - 2 * m.inset_margin};
        case Layout::Solo:
            return Size{available.w, available.h};
        case Layout::Desk:
            break;
    }
    if (frame.lift) {
        return Size{frame.lift_box.w, frame.lift_box.h};
    }
    return std::nullopt;
}

lens::LensInput lens_input(const Frame& frame, const Size& box) {
    const Input& input = frame.input;
    const Part& spotlit = frame.spotlit();
    lens::LensInput lens{std::nullopt, std::nullopt, input.lens, spotlit.id, spotlit.frame,
                         box, frame.lift};
    if (input.cursor && input.cursor->display == spotlit.id) {
        lens.cursor = input.cursor->at;
    }
    if (input.front_window && input.front_window->display == spotlit.id) {
        lens.window = input.front_window->rect;
    }
    return lens;
}

Crop crop_for(const Frame& frame, const std::optional<Size>& box, lens::Tracker& tracker) {
    const Rect& display = frame.spotlit().frame;
    if (!box || frame.spotlit().blank) {
        tracker.clear();
        return {unit_rect, false, geometry::sanitized_aspect(display)};
    }
    const Rect crop = tracker.frame(lens_input(frame, *box));
    // A degenerate frame is never cropped, whatever NaN comparisons say.
    const bool cropping = geometry::has_area(display) && !(crop == display);
    return {cropping ? crop.normalized_in(display) : unit_rect, cropping,
            geometry::sanitized_aspect(crop)};
}

void desk(const Frame& frame, std::vector<Target>& targets) {
    std::vector<Rect> frames;
    frames.reserve(frame.input.parts.size());
    for (const Part& part : frame.input.parts) {
        frames.push_back(part.frame);
    }
    const std::vector<Rect> rects = layout::desk(frames, frame.metrics);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        targets.push_back(tile(frame.input.parts[i], TileRole::Primary, rects[i]));
    }
}

void lifted(const Frame& frame, const Crop& crop, std::vector<Target>& targets) {
    const bool shaped = crop.cropping && frame.input.lens.mode != Lens::Mode::Zoom;
    const Rect box = shaped ? frame.lift_box : layout::fit_inside(crop.aspect, frame.lift_box);
    std::vector<lift::Placed> placed =
        lift::context(box, frame.spotlit().frame, frame.neighbours, frame.metrics);
    std::sort(placed.begin(), placed.end(),
              [](const lift::Placed& a, const lift::Placed& b) { return a.index < b.index; });
    for (const lift::Placed& context : placed) {
        Target target = tile(frame.input.parts[context.index], TileRole::Context, context.rect);
        target.label_corner = lift::label_corner(context, box);
        targets.push_back(std::move(target));
    }
    targets.push_back(frame.spotlit().lifted(box, crop.src));
}

void spotlight(const Frame& frame, const Size& box, const Crop& crop,
               std::vector<Target>& targets) {
    const std::vector<Rect> rail = layout::rail(frame.aspects, frame.metrics, frame.fraction);
    targets.push_back(frame.spotlit().ghost(rail[frame.spot]));
    for (std::size_t i = 0; i < rail.size(); ++i) {
        if (i != frame.spot) {
            targets.push_back(tile(frame.input.parts[i], TileRole::Context, rail[i]));
        }
    }
    const double margin = frame.metrics.margin;
    const Rect room{margin, margin, box.w, box.h};
    targets.push_back(tile(frame.spotlit(), TileRole::Spotlight,
                           layout::fit_inside(crop.aspect, room), crop.src));
}

void split(const Frame& frame, const Crop& crop, std::vector<Target>& targets) {
    std::vector<double> aspects = frame.aspects;
    aspects[frame.spot] = crop.aspect;
    const std::vector<Rect> rects = layout::split(aspects, frame.metrics);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& src = i == frame.spot ? crop.src : unit_rect;
        targets.push_back(tile(frame.input.parts[i], TileRole::Primary, rects[i], src));
    }
}

void inset(const Frame& frame, const Crop& crop, std::vector<Target>& targets) {
    const LayoutMetrics& m = frame.metrics;
    const Rect room{m.inset_margin, m.inset_margin, m.canvas_width - 2 * m.inset_margin,
                    m.canvas_height - 2 * m.inset_margin};
    targets.push_back(tile(frame.spotlit(), TileRole::Spotlight,
                           layout::fit_inside(crop.aspect, room), crop.src));
    std::vector<double> aspects;
    aspects.reserve(frame.aspects.size());
    for (std::size_t i = 0; i < frame.aspects.size(); ++i) {
        if (i != frame.spot) {
            aspects.push_back(frame.aspects[i]);
        }
    }
    const std::vector<Rect> rects = layout::insets(aspects, m);
    for (std::size_t i = 0, r = 0; i < frame.input.parts.size(); ++i) {
        if (i != frame.spot) {
            targets.push_back(tile(frame.input.parts[i], TileRole::Context, rects[r++]));
        }
    }
}

void solo(const Frame& frame, const Crop& crop, std::vector<Target>& targets) {
    targets.push_back(tile(frame.spotlit(), TileRole::Spotlight,
                           layout::fit_inside(crop.aspect, frame.metrics.available()), crop.src));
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
    if (!spot) {
        result.tracker.clear();
        return result;
    }
    const Frame frame = frame_for(input, *spot);
    result.layout = frame.layout;
    const std::optional<Size> box = spotlight_box(frame);
    const Crop crop = crop_for(frame, box, result.tracker);
    result.lens_active = crop.cropping;
    if (!frame.spotlit().blank) {
        result.spotlight_box = box;
    }

    result.targets.reserve(input.parts.size() + 1);
    switch (frame.layout) {
        case Layout::Desk:
            if (frame.lift) {
                lifted(frame, crop, result.targets);
            } else {
                desk(frame, result.targets);
            }
            break;
        case Layout::Spotlight:
            spotlight(frame, *box, crop, result.targets);
            break;
        case Layout::Split:
            split(frame, crop, result.targets);
            break;
        case Layout::Inset:
            inset(frame, crop, result.targets);
            break;
        case Layout::Solo:
            solo(frame, crop, result.targets);
            break;
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const Part& part) {
    return out << "Part(" << part.id << " #" << part.number << " " << part.frame
               << (part.blank ? " blank" : "") << (part.connected ? "" : " departed") << ")";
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
