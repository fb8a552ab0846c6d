// The saved-state document: its written form, its reader, and loading it
// into the Stage.
#include "zoriva/core/persist.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "zoriva/core/stage.hpp"

namespace zoriva::core::persist {

namespace {

using nlohmann::json;

// Each array's position is the enum value it names: named turns a string into that index and
// name_text writes the index back. The order must therefore match the enums, and renaming an entry
// would make saved files that use the old word fail to load.
constexpr std::array layout_names{"desk", "spotlight", "split", "inset", "solo"};
constexpr std::array follow_names{"off", "actions", "cursor", "window"};
constexpr std::array lens_names{"off", "auto", "window", "zoom"};

// Reading stops at the first value that does not fit; `ok` records it.
struct Reader {
    // Every reading method clears this on a mismatch and returns a default instead of stopping, so
    // one pass runs to the end and decode checks the flag once. Nothing sets it back to true.
    bool ok = true;

    // Null when the key is absent; nlohmann's find returns end() for non-objects too, so a value
    // of the wrong type reads as having no keys.
    const json* find(const json& object, const char* key) {
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }

    // Only a non-negative JSON integer up to UINT32_MAX passes; 4294967296, -1 and 3.0 all fail
    // and yield 0. nlohmann stores non-negative integers as unsigned, so the signed branch is
    // reached only by a negative literal, and of those it accepts only zero.
    std::uint32_t u32(const json& value) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX) {
            return static_cast<std::uint32_t>(value.get<std::uint64_t>());
        }
        if (value.is_number_integer() && value.get<std::int64_t>() == 0) {
            return 0;  // "-0"
        }
        ok = false;
        return 0;
    }

    std::string string(const json& value) {
        if (value.is_string()) {
            return value.get<std::string>();
        }
        ok = false;
        return {};
    }

    bool boolean(const json& value) {
        // Anything but true or false fails and reads as false; the && keeps any earlier failure.
        ok = ok && value.is_boolean();
        return value.is_boolean() && value.get<bool>();
    }

    template <typename Enum, std::size_t N>
    Enum named(const json& value, const std::array<const char*, N>& names) {
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            for (std::size_t i = 0; i < N; ++i) {
                if (text == names[i]) return static_cast<Enum>(i);
            }
        }
        ok = false;
        return Enum{};
    }

    Lens lens(const json& value) {
        // A lens must be an object naming its kind. The factor is read only for Zoom, other kinds
        // get 1.0, and the factor's range is checked later by zoom_ok.
        if (!value.is_object() || !find(value, "kind")) {
            ok = false;
            return {};
        }
        Lens result{named<Lens::Mode>(value["kind"], lens_names), 1.0};
        if (result.mode == Lens::Mode::Zoom) {
            const json* factor = find(value, "factor");
            if (factor == nullptr || !factor->is_number()) {
                ok = false;
                return {};
            }
            result.factor = factor->get<double>();
        }
        return result;
    }

    std::vector<std::string> strings(const json& value) {
        std::vector<std::string> result;
        if (!value.is_array()) {
            ok = false;
            return result;
        }
        // A non-string item fails but still adds an empty string, so the list keeps its length.
        for (const json& item : value) result.push_back(string(item));
        return result;
    }

    Preferences preferences(const json& value) {
        // Every key is optional: missing ones keep Preferences' defaults, and unknown ones are
        // ignored.
        Preferences p;
        if (const json* v = find(value, "layout")) p.layout = named<Layout>(*v, layout_names);
        if (const json* v = find(value, "follow")) p.follow = named<Follow>(*v, follow_names);
        if (const json* v = find(value, "lens")) p.lens = lens(*v);
        if (const json* v = find(value, "spotlight_step")) p.spotlight_step = u32(*v);
        if (const json* v = find(value, "canvas_width")) p.canvas_width = u32(*v);
        if (const json* v = find(value, "canvas_height")) p.canvas_height = u32(*v);
        if (const json* v = find(value, "desk_lift")) p.desk_lift = boolean(*v);
        return p;
    }

    SavedScene scene(const json& value) {
        SavedScene s;
        // All six keys must be present before anything is read. Only spotlight may be missing, and
        // null there also means no spotlight.
        for (const char* key : {"displays", "slot", "layout", "lens", "spotlight_step", "shared"}) {
            if (!find(value, key)) {
                ok = false;
                return s;
            }
        }
        s.displays = strings(value["displays"]);
        s.slot = u32(value["slot"]);
        s.layout = named<Layout>(value["layout"], layout_names);
        s.lens = lens(value["lens"]);
        s.spotlight_step = u32(value["spotlight_step"]);
        if (const json* v = find(value, "spotlight"); v != nullptr && !v->is_null()) {
            s.spotlight = string(*v);
        }
        s.shared = strings(value["shared"]);
        return s;
    }

    std::map<std::string, std::uint32_t> colors(const json& value) {
        std::map<std::string, std::uint32_t> result;
        if (!value.is_object()) {
            ok = false;
            return result;
        }
        // Keys are display ids, and each value must pass as a u32.
        for (const auto& [id, color] : value.items()) result[id] = u32(color);
        return result;
    }
};

// Only a Zoom lens constrains its factor, to a finite value from 1 to 8 inclusive; other modes
// ignore it.
bool zoom_ok(const Lens& lens) {
    return lens.mode != Lens::Mode::Zoom ||
           (std::isfinite(lens.factor) && lens.factor >= 1.0 && lens.factor <= 8.0);
}

bool canvas_ok(std::uint32_t side) {
    return side >= 64 && side <= 16384;
}

// Leaves ids ascending with duplicates removed; encode applies it so that equal states give equal
// text.
void sort_unique(std::vector<std::string>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Encoded JSON text of one value; invalid UTF-8 is replaced rather than thrown.
std::string text(const json& value) {
    // Compact output with no indentation. The replace handler substitutes U+FFFD for bad bytes, so
    // encoding a string with invalid UTF-8 does not throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// nlohmann keeps object keys sorted, so objects with a fixed key order are
// written by hand from already encoded values.
std::string object(std::initializer_list<std::pair<const char*, std::string>> fields) {
    // Values must already be encoded JSON text; only keys are encoded here. The comma check works
    // because out holds just '{' until the first field is added.
    std::string out = "{";
    for (const auto& [key, value] : fields) {
        if (out.size() > 1) out += ',';
        out += text(key) + ':' + value;
    }
    return out + '}';
}

std::string lens_text(const Lens& lens) {
    // The factor is written only for Zoom, matching what lens reads back.
    const std::string kind = text(lens_names[static_cast<std::size_t>(lens.mode)]);
    if (lens.mode == Lens::Mode::Zoom) {
        return object({{"kind", kind}, {"factor", text(lens.factor)}});
    }
    return object({{"kind", kind}});
}

template <typename Enum, std::size_t N>
std::string name_text(Enum value, const std::array<const char*, N>& names) {
    return text(names[static_cast<std::size_t>(value)]);
}

// Skips exactly the four whitespace characters JSON allows between tokens.
std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
        ++at;
    }
    return at;
}

// Where the first "never_share" list of `text` begins, just after its '['.
// Inside a string those quotes would be escaped, so only a key matches.
std::optional<std::size_t> never_share_list(std::string_view text) {
    constexpr std::string_view key = R"("never_share")";
    // A hit counts only if a colon and then '[' follow it, with whitespace allowed between them.
    // Otherwise the search resumes one character later, so a later occurrence can still match.
    for (std::size_t found = text.find(key); found != std::string_view::npos; found = text.find(key, found + 1)) {
        std::size_t at = skip_space(text, found + key.size());
        if (at >= text.size() || text[at] != ':') {
            continue;
        }
        at = skip_space(text, at + 1);
        if (at < text.size() && text[at] == '[') {
            return at + 1;
        }
    }
    return std::nullopt;
}

// The whole strings of a list from `at` on, up to where it stops being one.
std::vector<std::string> strings_from(std::string_view text, std::size_t at) {
    std::vector<std::string> found;
    // Each item runs from its opening quote to the next unescaped quote; a backslash skips the
    // character after it, so an escaped quote does not end the item.
    for (at = skip_space(text, at); at < text.size() && text[at] == '"'; at = skip_space(text, at)) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] != '"') {
            end += text[end] == '\\' ? 2 : 1;
        }
        if (end >= text.size()) {
            break;
        }
        // The raw item, quotes included, is parsed as JSON so its escapes are decoded; a bad
        // escape makes it a non-string and ends the list. Example: from ["a","b the result is only
        // a, because b has no closing quote.
        const json item = json::parse(text.substr(at, end - at + 1), nullptr, false);
        if (!item.is_string()) {
            break;
        }
        found.push_back(item.get<std::string>());
        at = skip_space(text, end + 1);
        if (at >= text.size() || text[at] != ',') {
            break;
        }
        ++at;
    }
    return found;
}

// A document of this version or an earlier one keeps its marks where this
// reader looks; a later one may keep more elsewhere.
bool version_known(const json& document) {
    // The version must be an integer no greater than current_version; a float, or a negative
    // number other than zero, makes salvage treat the marks as possibly incomplete.
    const auto version = document.find("version");
    return version != document.end() && version->is_number_integer() &&
           (version->is_number_unsigned() ? version->get<std::uint64_t>() <= current_version
                                          : version->get<std::int64_t>() == 0);
}

Salvage salvage_json(const json& document) {
    Salvage result;
    // An unknown version marks the result incomplete even when its list reads cleanly; a missing
    // never_share under a known version is complete and empty.
    result.complete = version_known(document);
    const auto marks = document.find("never_share");
    if (marks == document.end()) {
        return result;
    }
    if (!marks->is_array()) {
        result.complete = false;
        return result;
    }
    for (const json& mark : *marks) {
        if (mark.is_string()) {
            result.never_share.push_back(mark.get<std::string>());
        } else {
            // A non-string mark is dropped, and the string marks around it are still kept.
            result.complete = false;
        }
    }
    return result;
}

}  // namespace

// Checks the ranges that decode cannot check by type: canvas sides from 64 to 16384, spotlight
// steps up to 3, scene slots 1 to 9, and bounded counts of colors and scenes.
bool SavedState::is_valid() const {
    const bool preferences_ok = zoom_ok(preferences.lens) && preferences.spotlight_step <= 3 &&
                                canvas_ok(preferences.canvas_width) &&
                                canvas_ok(preferences.canvas_height);
    // adjacent_find with greater_equal finds the first pair that does not strictly rise, so
    // displays must be non-empty, ascending and free of duplicates; [a, a] and [b, a] both fail.
    const auto scene_ok = [](const SavedScene& s) {
        return s.slot >= 1 && s.slot <= 9 && zoom_ok(s.lens) && s.spotlight_step <= 3 &&
               !s.displays.empty() &&
               std::adjacent_find(s.displays.begin(), s.displays.end(),
                                  std::greater_equal<>()) == s.displays.end();
    };
    return preferences_ok && colors.size() <= max_colors && scenes.size() <= max_scenes &&
           std::all_of(scenes.begin(), scenes.end(), scene_ok);
}

std::string encode(const SavedState& state) {
    const Preferences& p = state.preferences;
    // Works on copies, so the caller's state is untouched. never_share, the scenes (by displays,
    // then slot) and each scene's shared list are all sorted, so the same state always encodes to
    // the same text.
    std::vector<std::string> never_share = state.never_share;
    sort_unique(never_share);
    std::vector<SavedScene> scenes = state.scenes;
    std::sort(scenes.begin(), scenes.end(), [](const SavedScene& a, const SavedScene& b) {
        return std::tie(a.displays, a.slot) < std::tie(b.displays, b.slot);
    });

    std::string scene_list = "[";
    for (SavedScene& s : scenes) {
        sort_unique(s.shared);
        if (scene_list.size() > 1) scene_list += ',';
        // object writes the keys in this fixed order; spotlight becomes null when unset.
        scene_list += object({{"displays", text(s.displays)},
                              {"slot", text(s.slot)},
                              {"layout", name_text(s.layout, layout_names)},
                              {"lens", lens_text(s.lens)},
                              {"spotlight_step", text(s.spotlight_step)},
                              {"spotlight", s.spotlight ? text(*s.spotlight) : "null"},
                              {"shared", text(s.shared)}});
    }
    scene_list += ']';

    const std::string preferences = object({{"layout", name_text(p.layout, layout_names)},
                                            {"follow", name_text(p.follow, follow_names)},
                                            {"lens", lens_text(p.lens)},
                                            {"spotlight_step", text(p.spotlight_step)},
                                            {"canvas_width", text(p.canvas_width)},
                                            {"canvas_height", text(p.canvas_height)},
                                            {"desk_lift", text(p.desk_lift)}});
    // never_share_unsure is written only when set, so a cleared flag leaves no key, and decode
    // then keeps the field's default.
    if (state.never_share_unsure) {
        return object({{"version", text(state.version)},
                       {"preferences", preferences},
                       {"never_share", text(never_share)},
                       {"never_share_unsure", "true"},
                       {"colors", text(state.colors)},
                       {"scenes", scene_list}});
    }
    return object({{"version", text(state.version)},
                   {"preferences", preferences},
                   {"never_share", text(never_share)},
                   {"colors", text(state.colors)},
                   {"scenes", scene_list}});
}

// Returns a state only when the whole text parses, every read fits, the version equals
// current_version and is_valid holds. Any failure gives nullopt, never a partial state.
std::optional<SavedState> decode(std::string_view text) {
    // The JSON reader skips a byte-order mark, which is no part of a JSON value.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    // With exceptions off, malformed JSON comes back as a discarded value instead of throwing.
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    Reader read;
    const json* version = read.find(document, "version");
    if (version == nullptr) {
        return std::nullopt;
    }
    SavedState state;
    // A version that is not a u32 clears ok here, and the final check also rejects any version
    // other than the current one.
    state.version = read.u32(*version);
    const json* preferences = read.find(document, "preferences");
    const json* scenes = read.find(document, "scenes");
    // Wrong container types are rejected at once, and every scene entry must be an object before
    // scene reads it.
    if ((preferences && !preferences->is_object()) || (scenes && !scenes->is_array()) ||
        (scenes && !std::all_of(scenes->begin(), scenes->end(),
                                [](const json& s) { return s.is_object(); }))) {
        return std::nullopt;
    }
    if (preferences) state.preferences = read.preferences(*preferences);
    if (const json* v = read.find(document, "never_share")) {
        state.never_share = read.strings(*v);
        // After this step, the order and duplicates of marks in the file make no difference.
        sort_unique(state.never_share);
    }
    if (const json* v = read.find(document, "never_share_unsure")) state.never_share_unsure = read.boolean(*v);
    if (const json* v = read.find(document, "colors")) state.colors = read.colors(*v);
    if (scenes) {
        for (const json& s : *scenes) {
            state.scenes.push_back(read.scene(s));
            // shared is normalised here but displays is not, so an unsorted displays list fails
            // is_valid.
            sort_unique(state.scenes.back().shared);
        }
    }
    if (!read.ok || state.version != current_version || !state.is_valid()) {
        return std::nullopt;
    }
    return state;
}

// A parsable object is read through salvage_json. Anything else is scanned as raw text for the
// first never_share list, keeping the strings that come before the first damage.
Salvage salvage(std::string_view text) {
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    Salvage result;
    if (!document.is_discarded() && document.is_object()) {
        result = salvage_json(document);
    } else if (const auto list = never_share_list(text)) {
        result.never_share = strings_from(text, *list);
    }
    sort_unique(result.never_share);
    return result;
}

}  // namespace zoriva::core::persist

namespace zoriva::core {

// Flattens the scenes map, keyed by display list and then by slot, into one SavedScene per slot;
// encode sorts them, so map order does not matter.
std::string Stage::save_state() const {
    persist::SavedState state;
    state.preferences = {layout, follow, lens, spotlight_step, canvas_width, canvas_height, desk_lift};
    state.never_share.assign(remembered->never_share.begin(), remembered->never_share.end());
    state.never_share_unsure = remembered->never_share_unsure;
    state.colors.insert(remembered->colors.begin(), remembered->colors.end());
    for (const auto& [key, slots] : scenes.get()) {
        for (const auto& [slot, scene] : slots) {
            state.scenes.push_back({key, slot, scene.layout, scene.lens, scene.spotlight_step,
                                    scene.spotlight, {scene.shared.begin(), scene.shared.end()}});
        }
    }
    return persist::encode(state);
}

// All or nothing: when decode fails, nothing on the stage changes and false is returned.
bool Stage::load_state(std::string_view json) {
    const std::optional<persist::SavedState> state = persist::decode(json);
    if (!state) {
        return false;
    }
    const persist::Preferences& p = state->preferences;
    // Preferences are replaced outright.
    layout = p.layout;
    follow = p.follow;
    lens = p.lens;
    spotlight_step = p.spotlight_step;
    canvas_width = p.canvas_width;
    canvas_height = p.canvas_height;
    desk_lift = p.desk_lift;

    Memory& memory = remembered.edit();
    // never_share marks are merged and the unsure flag can only be set, never cleared, so loading
    // a file never removes a mark already held.
    memory.never_share.insert(state->never_share.begin(), state->never_share.end());
    memory.never_share_unsure = memory.never_share_unsure || state->never_share_unsure;
    for (const auto& [id, color] : state->colors) {
        // The same limit the desk keeps, so that what is saved next loads back.
        if (memory.colors.contains(id) || memory.colors.size() < persist::max_colors) {
            memory.colors[id] = color;
        }
    }
    // Scenes, unlike marks, replace the stored ones wholesale; a later entry with the same
    // displays and slot overwrites an earlier one.
    Scenes loaded;
    for (const persist::SavedScene& s : state->scenes) {
        loaded[s.displays][s.slot] = StoredScene{
            s.lens, s.layout, s.spotlight_step, s.spotlight, {s.shared.begin(), s.shared.end()}};
    }
    scenes = Shared<Scenes>(std::move(loaded));

    // Screens already present take their remembered color index, including colors that were
    // remembered before this load.
    for (Screen& s : edit_screens()) {
        if (const auto color = remembered->colors.find(s.id); color != remembered->colors.end()) {
            s.color_index = color->second;
        }
    }
    // Runs last, after the marks are merged, so the new marks unshare any screen they now cover.
    apply_marks();
    return true;
}

void Stage::load_salvage(const persist::Salvage& salvage) {
    Memory& memory = remembered.edit();
    memory.never_share.insert(salvage.never_share.begin(), salvage.never_share.end());
    // An incomplete salvage sets the unsure flag, which makes apply_marks unshare every shared
    // screen.
    memory.never_share_unsure = memory.never_share_unsure || !salvage.complete;
    apply_marks();
}

void Stage::apply_marks() {
    for (Screen& s : edit_screens()) {
        // A shared screen is withdrawn when its id is marked or when the marks may be incomplete:
        // its id is recorded in withdrawn, it is unshared, and forget_display is called for it.
        if (s.shared && (is_never_share(s.id) || remembered->never_share_unsure)) {
            remembered.edit().withdrawn.insert(s.id);
            s.shared = false;
            forget_display(s.id);
        }
    }
    // Only once all are unshared, so the spotlight never passes through a
    // display that is about to be taken away.
    if (const Screen* current = spotlight ? screen(*spotlight) : nullptr; current && !current->shared) {
        move_spotlight(fallback_spotlight(), false);
    }
    // Director evidence and the split suggestion are then cleared, and the stage is refreshed with
    // a cut and published, even when no screen changed.
    forget_director_evidence();
    forget_split_suggestion();
    refresh(Motion::Cut);
    publish();
}

}  // namespace zoriva::core
