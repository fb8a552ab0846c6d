// Cleaning the reported desk, and the Stage's SetTopology step.
#include "zoriva/core/topology.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "zoriva/core/stage.hpp"

namespace zoriva::core::topology {

namespace {

// True when the coordinate's magnitude is at most max_coordinate, on either side of zero.
bool within(double value) {
    return std::abs(value) <= max_coordinate;
}

// A multi-byte UTF-8 sequence as its lead byte announces it: its length and
// the range of its second byte, which rules out overlong forms, surrogates and
// values beyond U+10FFFF.
struct Sequence {
    std::size_t length = 2;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// Leads 0x80–0xC1 and 0xF5 and up get no sequence. The leads 0xE0, 0xED, 0xF0 and 0xF4 narrow the
// second byte as the struct describes.
std::optional<Sequence> sequence_from(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return Sequence{2, 0x80, 0xBF};
    if (lead == 0xE0) return Sequence{3, 0xA0, 0xBF};
    if (lead == 0xED) return Sequence{3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return Sequence{3, 0x80, 0xBF};
    if (lead == 0xF0) return Sequence{4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return Sequence{4, 0x80, 0xBF};
    if (lead == 0xF4) return Sequence{4, 0x80, 0x8F};
    return std::nullopt;
}

// Half-open test: a frame that touches the origin only with its right or bottom edge, such as x
// -1920 with w 1920, does not contain it.
bool contains_origin(const Rect& frame) {
    return frame.x <= 0 && 0 < frame.x + frame.w && frame.y <= 0 && 0 < frame.y + frame.h;
}

}  // namespace

std::strong_ordering total_order(double a, double b) {
    // Negative patterns count down from the sign bit; flipping them orders them.
    auto key = [](double value) {
        const auto bits = std::bit_cast<std::int64_t>(value);
        return bits < 0 ? bits ^ INT64_MAX : bits;
    };
    return key(a) <=> key(b);
}

// Reading order by x first: left to right, then top to bottom for equal x, then by id.
bool desk_order(const Rect& a_frame, std::string_view a_id, const Rect& b_frame,
                std::string_view b_id) {
    if (const auto x = total_order(a_frame.x, b_frame.x); x != 0) return x < 0;
    if (const auto y = total_order(a_frame.y, b_frame.y); y != 0) return y < 0;
    return a_id < b_id;
}

// Rejects non-finite fields, frames smaller than 1×1 and any edge beyond max_coordinate. A
// negative width fails the size check.
bool is_usable(const Display& display) {
    const Rect& f = display.frame;
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.w) || !std::isfinite(f.h)) {
        return false;
    }
    return f.w >= 1 && f.h >= 1 && within(f.x) && within(f.y) && within(f.x + f.w) &&
           within(f.y + f.h);
}

// Returns the prefix before the first '@' or '#'. With neither, find_first_of gives npos and
// substr returns the whole id.
std::string_view family(std::string_view id) {
    return id.substr(0, id.find_first_of("@#"));
}

// ASCII bytes advance by one. Any other lead must name a sequence that fits in the remaining text,
// with its second byte in range and its later bytes in 0x80–0xBF. Empty text passes.
bool is_utf8(std::string_view text) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    for (std::size_t i = 0; i < text.size();) {
        if (byte(i) < 0x80) {
            ++i;
            continue;
        }
        const std::optional<Sequence> sequence = sequence_from(byte(i));
        // The length check comes before byte(i + 1), so a sequence cut short at the end is never
        // read past.
        if (!sequence || text.size() - i < sequence->length || byte(i + 1) < sequence->low ||
            byte(i + 1) > sequence->high) {
            return false;
        }
        for (std::size_t k = i + 2; k < i + sequence->length; ++k) {
            if (byte(k) < 0x80 || byte(k) > 0xBF) return false;
        }
        i += sequence->length;
    }
    return true;
}

Display tidy(Display display) {
    const double scale = display.scale;
    // A non-finite or non-positive scale becomes 1.0. Other values are clamped to 0.25–16, so 32
    // becomes 16 and 0.1 becomes 0.25.
    display.scale = std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25, 16.0) : 1.0;
    return display;
}

// Orders every field except id: the doubles with total_order, then name, then main and built-in
// displays first. It returns equal only when all of these match.
std::strong_ordering full_order(const Display& a, const Display& b) {
    for (const auto& [x, y] : {std::pair{a.frame.x, b.frame.x}, std::pair{a.frame.y, b.frame.y},
                               std::pair{a.frame.w, b.frame.w}, std::pair{a.frame.h, b.frame.h},
                               std::pair{a.scale, b.scale}}) {
        if (const auto order = total_order(x, y); order != 0) {
            return order;
        }
    }
    if (const auto order = a.name <=> b.name; order != 0) {
        return order;
    }
    if (a.is_main != b.is_main) {
        return a.is_main ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a.is_builtin != b.is_builtin) {
        return a.is_builtin ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return std::strong_ordering::equal;
}

std::vector<Display> sanitize(std::vector<Display> displays) {
    std::erase_if(displays, [](const Display& d) { return !is_usable(d) || !is_utf8(d.id); });
    for (Display& d : displays) {
        d = tidy(std::move(d));
    }
    // Grouping by id, with full_order as tie-break, makes unique keep the same duplicate whatever
    // the input order: the smallest by full_order.
    std::sort(displays.begin(), displays.end(), [](const Display& a, const Display& b) {
        if (a.id != b.id) return a.id < b.id;
        return full_order(a, b) < 0;
    });
    displays.erase(std::unique(displays.begin(), displays.end(),
                               [](const Display& a, const Display& b) { return a.id == b.id; }),
                   displays.end());
    // Desk order is applied before the cap, so the displays kept are the first max_screens in
    // reading order.
    std::sort(displays.begin(), displays.end(), [](const Display& a, const Display& b) {
        return desk_order(a.frame, a.id, b.frame, b.id);
    });
    if (displays.size() > max_screens) {
        displays.resize(max_screens);
    }
    if (displays.empty()) {
        return displays;
    }
    // Exactly one main is chosen: the first flagged main in desk order, else the first frame
    // containing the origin, else the first display.
    auto main = std::find_if(displays.begin(), displays.end(), [](const Display& d) { return d.is_main; });
    if (main == displays.end()) {
        main = std::find_if(displays.begin(), displays.end(),
                            [](const Display& d) { return contains_origin(d.frame); });
    }
    if (main == displays.end()) {
        main = displays.begin();
    }
    for (auto it = displays.begin(); it != displays.end(); ++it) {
        it->is_main = it == main;
    }
    return displays;
}

}  // namespace zoriva::core::topology

namespace zoriva::core {

namespace {

constexpr std::uint32_t palette_size = 4;

}  // namespace

// Colour c with the smallest (in use, remembered count); ties to the lowest c.
std::uint32_t Stage::assign_color(const std::set<std::uint32_t>& in_use) {
    // Remembered colours are counted modulo the palette. The key prefers a colour not in use
    // (false sorts before true), then the fewest remembered. With in_use {0, 1} and counts {2, 0,
    // 1, 1}, best moves 0 → 1 → 2, then 3 ties with 2, so 2 is chosen.
    std::array<std::size_t, palette_size> remembered_count{};
    for (const auto& [id, color] : remembered->colors) {
        ++remembered_count[color % palette_size];
    }
    std::uint32_t best = 0;
    for (std::uint32_t c = 1; c < palette_size; ++c) {
        const auto key = [&](std::uint32_t k) {
            return std::pair{in_use.contains(k), remembered_count[k]};
        };
        if (key(c) < key(best)) {
            best = c;
        }
    }
    return best;
}

// Keeps a told-apart id only if the ids sharing its family are the same before and after. A family
// that gained or lost a member forgets its entries. A family absent on both sides compares two
// empty sets and is kept.
void Stage::forget_told_apart(const std::vector<Screen>& before, const std::vector<Display>& after) {
    if (remembered->told_apart.empty()) {
        return;
    }
    std::map<std::string_view, std::set<std::string_view>> was;
    std::map<std::string_view, std::set<std::string_view>> is;
    for (const Screen& s : before) {
        was[topology::family(s.id)].insert(s.id);
    }
    for (const Display& d : after) {
        is[topology::family(d.id)].insert(d.id);
    }
    IdSet kept;
    for (const std::string& id : remembered->told_apart) {
        if (was[topology::family(id)] == is[topology::family(id)]) {
            kept.insert(id);
        }
    }
    // Writes through edit() only when something was dropped.
    if (kept != remembered->told_apart) {
        remembered.edit().told_apart = std::move(kept);
    }
}

Motion Stage::set_topology(const Topology& topology) {
    // Order matters. arrive consumes matching departed entries before record_departures adds new
    // ones, and colours are settled before the new list replaces screen_list. record_departures
    // reads *clock, so the clock must already be set.
    const std::vector<Display> displays = topology::sanitize(topology.displays);
    const std::vector<Screen> old = screens();
    forget_told_apart(old, displays);
    Arrivals arrivals = arrive(displays, old);
    color_fresh(arrivals);
    record_departures(old, arrivals.screens);

    // Only the first topology with any display returns Cut. An empty one leaves seen_displays
    // false, so the next topology still counts as first.
    const bool first_desk = !seen_displays;
    screen_list = Shared(std::move(arrivals.screens));
    seen_displays = seen_displays || !screens().empty();
    if (cursor && !is_connected(cursor->display)) {
        cursor.reset();
    }
    if (front_window && front_window->display && !is_connected(*front_window->display)) {
        front_window.reset();
    }
    settle_spotlight(arrivals.returning_spotlight);
    if (first_desk) {
        return Motion::Cut;
    }
    // Returns Enter only when a newly welcomed display arrived shared. Every other topology change
    // after the first returns Change.
    return arrivals.entered ? Motion::Enter : Motion::Change;
}

Stage::Arrivals Stage::arrive(const std::vector<Display>& displays, const std::vector<Screen>& old) {
    Arrivals arrivals;
    // Each display, in desk order, is matched first to a screen that stayed, then to a departed
    // entry, and otherwise welcomed as new.
    for (const Display& d : displays) {
        const auto stayed = std::find_if(old.begin(), old.end(), [&](const Screen& o) { return o.id == d.id; });
        const auto back = std::find_if(departed().begin(), departed().end(),
                                       [&](const Departed& gone) { return gone.screen.id == d.id; });
        if (stayed != old.end()) {
            arrivals.screens.push_back(carry_over(d, *stayed, arrivals));
        } else if (back != departed().end()) {
            arrivals.screens.push_back(bring_back(d, back, arrivals));
        } else {
            arrivals.screens.push_back(welcome(d, arrivals));
        }
    }
    return arrivals;
}

Screen Stage::carry_over(const Display& d, const Screen& stayed, Arrivals& arrivals) const {
    // Geometry, name and main flag come from the new report. Colour and blank carry over, and
    // shared is recomputed.
    Screen s{d.id, d.name, d.frame, d.scale, stayed.color_index, d.is_main, false, stayed.blank};
    // One that can no longer be told from a never-share twin stops being shared.
    s.shared = stayed.shared && !is_never_share(d.id);
    arrivals.colors_in_use.insert(s.color_index % palette_size);
    return s;
}

Screen Stage::bring_back(const Display& d, std::vector<Departed>::const_iterator back, Arrivals& arrivals) {
    Screen s{d.id, d.name, d.frame, d.scale, back->screen.color_index, d.is_main, false, false};
    // A returning display is shared unless never-share, withdrawn or never_share_unsure applies.
    // It comes back blank if it left blank or is remembered as blanked.
    s.shared = !is_never_share(d.id) && !remembered->withdrawn.contains(d.id) && !remembered->never_share_unsure;
    s.blank = back->screen.blank || remembered->blanked.contains(d.id);
    // The spotlight returns only to a display that comes back shared and that held the spotlight
    // when it left.
    if (s.shared && back->had_spotlight) {
        arrivals.returning_spotlight = d.id;
    }
    arrivals.colors_in_use.insert(s.color_index % palette_size);
    const auto index = back - departed().begin();  // before edit_departed() may copy
    edit_departed().erase(edit_departed().begin() + index);
    drop_leaving_tile(d.id);
    return s;
}

Screen Stage::welcome(const Display& d, Arrivals& arrivals) {
    drop_animation(d.id);
    Screen s{d.id, d.name, d.frame, d.scale, 0, d.is_main, false, false};
    // A new display starts shared only while the air is Slate, so one plugged in during any other
    // air stays unshared.
    s.shared = !is_never_share(d.id) && !remembered->withdrawn.contains(d.id) && !remembered->never_share_unsure &&
               air == Air::Slate;
    s.blank = remembered->blanked.contains(d.id);
    arrivals.entered = arrivals.entered || s.shared;
    // The current size is the index this screen will get, because arrive pushes it right after
    // this returns.
    arrivals.fresh.push_back(arrivals.screens.size());
    return s;
}

void Stage::color_fresh(Arrivals& arrivals) {
    // In the first pass, remembered colours claim their slots, so the picks in the second pass
    // avoid them.
    for (std::size_t index : arrivals.fresh) {
        Screen& s = arrivals.screens[index];
        if (const auto color = remembered->colors.find(s.id); color != remembered->colors.end()) {
            s.color_index = color->second;
            arrivals.colors_in_use.insert(color->second % palette_size);
        }
    }
    for (std::size_t index : arrivals.fresh) {
        Screen& s = arrivals.screens[index];
        if (remembered->colors.contains(s.id)) {
            continue;
        }
        s.color_index = assign_color(arrivals.colors_in_use);
        arrivals.colors_in_use.insert(s.color_index);
        // A new colour is remembered only while the store holds fewer than persist::max_colors
        // entries.
        if (remembered->colors.size() < persist::max_colors) {
            remembered.edit().colors[s.id] = s.color_index;
        }
    }
}

// A shared display that left is kept among the departed, holding the
// spotlight's place when it had it and no earlier departure does.
void Stage::record_departures(const std::vector<Screen>& old, const std::vector<Screen>& next) {
    // Starts reserved if an earlier departure already holds the spotlight, so at most one
    // departure recorded here can take it.
    bool spotlight_reserved = std::any_of(departed().begin(), departed().end(),
                                          [](const Departed& gone) { return gone.had_spotlight; });
    for (std::size_t position = 0; position < old.size(); ++position) {
        const Screen& o = old[position];
        if (std::any_of(next.begin(), next.end(), [&](const Screen& s) { return s.id == o.id; })) {
            continue;
        }
        forget_director_display(o.id);
        drop_leaving_tile(o.id);
        // Every removed display loses its director state and leaving tile. Only a shared one
        // leaves a placeholder, stamped with the clock and its 1-based position in the old list.
        if (o.shared) {
            const bool had = spotlight == o.id && !spotlight_reserved;
            spotlight_reserved = spotlight_reserved || had;
            edit_departed().push_back(Departed{o, *clock, static_cast<std::uint32_t>(position + 1), had});
        }
    }
}

void Stage::settle_spotlight(const std::optional<std::string>& returning) {
    // A returning spotlight wins and clears every other had_spotlight flag. Otherwise a spotlight
    // that is gone or no longer shared falls back.
    if (returning) {
        clear_had_spotlight();
        move_spotlight(returning, false);
        return;
    }
    const Screen* current = spotlight ? screen(*spotlight) : nullptr;
    if (current == nullptr || !current->shared) {
        move_spotlight(fallback_spotlight(), false);
    }
}

}  // namespace zoriva::core
