// The saved state: the presenter's preferences, never-share marks, display
// colours and scenes as one versioned JSON document.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/core/api.hpp"

namespace zoriva::core::persist {

inline constexpr std::uint32_t current_version = 1;
// Colours are remembered for at most this many ids. Never-share marks have no
// limit: refusing a document for holding many would drop every one of them.
inline constexpr std::size_t max_colors = 256;
inline constexpr std::size_t max_scenes = 2304;  // 256 setups x 9 slots

struct Preferences {
    Layout layout = Layout::Spotlight;
    Follow follow = Follow::Actions;
    Lens lens;
    std::uint32_t spotlight_step = 2;  // 60, 70, 80, 90 % of the width
    std::uint32_t canvas_width = 1920;
    std::uint32_t canvas_height = 1080;
    bool desk_lift = true;

    bool operator==(const Preferences&) const = default;
};

struct SavedScene {
    std::vector<std::string> displays;  // the setup: connected ids, strictly increasing
    std::uint32_t slot = 1;             // 1 to 9
    Layout layout = Layout::Spotlight;
    Lens lens;
    std::uint32_t spotlight_step = 2;
    std::optional<std::string> spotlight;
    std::vector<std::string> shared;

    bool operator==(const SavedScene&) const = default;
};

struct SavedState {
    std::uint32_t version = current_version;
    Preferences preferences;
    std::vector<std::string> never_share;
    // The marks came from a damaged document and may be incomplete; written
    // only when true, so documents without it read as they always did.
    bool never_share_unsure = false;
    std::map<std::string, std::uint32_t> colors;
    std::vector<SavedScene> scenes;

    // The range checks a document must pass besides its shape.
    bool is_valid() const;

    bool operator==(const SavedState&) const = default;
};

// The written form: compact, keys in their fixed order, sets sorted bytewise,
// scenes ordered by setup then slot.
std::string encode(const SavedState& state);

// None unless the text is exactly one valid document (trailing white space
// allowed; no byte-order mark). Never throws.
std::optional<SavedState> decode(std::string_view text);

// What a document `decode` refuses still says about never-share marks.
struct Salvage {
    std::vector<std::string> never_share;  // sorted, no duplicates
    // Every mark the document held is here: it is JSON, of this version or
    // an earlier one, and its marks are a list of strings (or absent).
    bool complete = false;

    bool operator==(const Salvage&) const = default;
};

// Reads the marks of a damaged document as far as they can be read: from the
// JSON when it parses, else every whole string of the first "never_share"
// list in the text, which a cut-off document keeps up to where it stops.
// A damaged text is never complete. Never throws.
Salvage salvage(std::string_view text);

}  // namespace zoriva::core::persist
