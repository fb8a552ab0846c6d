/*
 * Converts values between the application's types and the core's: rectangles, enumerations, lens
 * and suggestion variants, displays, activity signals, numbered intents, and the core's snapshot
 * and display states. Enumerations that mirror each other convert by position, with static_asserts
 * tying their case counts together. Integers from intents are clamped into the core's narrower
 * types. Display ids travel to the core as their raw strings and come back wrapped in DisplayID.
 * captureRequests joins the core's capture needs with the current displays and the never-share set
 * to build what capture is asked for.
 */
#include "zoriva/engine/CoreMapping.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

namespace {

// Enumerations that list the same cases in the same order on both sides map
// by position.
template <typename To, typename From>
constexpr To byPosition(From value) {
    // Casting through std::uint8_t keeps the underlying value, so both enumerations must number
    // their cases 0, 1, 2… in the same order, and every value must fit in 8 bits.
    return static_cast<To>(static_cast<std::uint8_t>(value));
}

// Each check compares the core's last case plus one with the count of the other side's cases.
// Adding a case to one side only stops the build, but a reordering with the same count passes.
static_assert(std::size_t(core::Layout::Solo) + 1 == allCases<LayoutKind>().size());
static_assert(std::size_t(core::Follow::Window) + 1 == allCases<FollowKind>().size());
static_assert(std::size_t(core::Air::Panic) + 1 == allCases<AirState>().size());
static_assert(std::size_t(core::Readability::ShapeOnly) + 1 ==
              allCases<ReadabilityLevel>().size());

// Saturates instead of wrapping. For example, clamped<std::uint32_t>(-5) gives 0, and
// clamped<std::int32_t>(3'000'000'000) gives 2'147'483'647.
template <typename Integer>
Integer clamped(std::int64_t value) {
    return static_cast<Integer>(std::clamp<std::int64_t>(value, std::numeric_limits<Integer>::min(),
                                                         std::numeric_limits<Integer>::max()));
}

// A display that is not shared is off whatever role the core gives it. A shared display with no
// role is held.
TileRole tileRole(const core::DisplayState& state) {
    if (!state.shared) return TileRole::off;
    if (!state.role) return TileRole::held;
    switch (*state.role) {
        case core::TileRole::Spotlight: return TileRole::spotlight;
        case core::TileRole::Context: return TileRole::context;
        case core::TileRole::Primary: return TileRole::primary;
    }
    // Reached only for a role value outside the three listed cases, which then reads as held.
    return TileRole::held;
}

// None stays none; a value converts as it would on its own.
template <typename CoreValue>
auto fromCoreIfPresent(const std::optional<CoreValue>& value)
    -> std::optional<decltype(zoriva::fromCore(*value))> {
    // Lets optional core fields such as readability and canvas_frame map through the same fromCore
    // overloads as plain values.
    if (!value) return std::nullopt;
    return zoriva::fromCore(*value);
}

// Linear search by raw id string. Returns null when no display has the id; otherwise a pointer
// into `displays`, valid only while that vector is unchanged.
const DisplayDescriptor* findDisplay(const std::vector<DisplayDescriptor>& displays,
                                     const std::string& id) {
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [&](const DisplayDescriptor& d) { return d.id.raw == id; });
    return found == displays.end() ? nullptr : &*found;
}

}  // namespace

// Only this direction standardizes; fromCore below copies x, y, w and h as they are.
core::Rect toCore(const Rect& rect) {
    const Rect standard = rect.standardized();
    return {standard.x, standard.y, standard.width, standard.height};
}

Rect fromCore(const core::Rect& rect) { return {rect.x, rect.y, rect.w, rect.h}; }

core::Layout toCore(LayoutKind layout) { return byPosition<core::Layout>(layout); }
LayoutKind fromCore(core::Layout layout) { return byPosition<LayoutKind>(layout); }
core::Follow toCore(FollowKind follow) { return byPosition<core::Follow>(follow); }
FollowKind fromCore(core::Follow follow) { return byPosition<FollowKind>(follow); }
core::Air toCore(AirState air) { return byPosition<core::Air>(air); }
AirState fromCore(core::Air air) { return byPosition<AirState>(air); }

core::Readability toCore(ReadabilityLevel readability) {
    return byPosition<core::Readability>(readability);
}

ReadabilityLevel fromCore(core::Readability readability) {
    return byPosition<ReadabilityLevel>(readability);
}

// Each lens alternative maps to the core mode of the same name, and only Zoom passes its factor
// on.
core::Lens toCore(const LensSetting& lens) {
    using Mode = core::Lens::Mode;
    return std::visit(Overloaded{[](lens::Off) { return core::Lens{Mode::Off}; },
                                 [](lens::Auto) { return core::Lens{Mode::Auto}; },
                                 [](lens::Window) { return core::Lens{Mode::Window}; },
                                 [](lens::Zoom zoom) { return core::Lens{Mode::Zoom, zoom.factor}; }},
                      lens);
}

LensSetting fromCore(const core::Lens& lens) {
    switch (lens.mode) {
        case core::Lens::Mode::Off: return lens::Off{};
        case core::Lens::Mode::Auto: return lens::Auto{};
        case core::Lens::Mode::Window: return lens::Window{};
        case core::Lens::Mode::Zoom: return lens::Zoom{lens.factor};
    }
    // A mode outside the four listed ones reads back as Auto.
    return lens::Auto{};
}

// SplitBounce sends both display ids as raw strings; the other kinds leave both id fields empty.
core::Suggestion toCore(const StageSuggestion& suggestion) {
    using Kind = core::Suggestion::Kind;
    return std::visit(Overloaded{[](const suggestion::SplitBounce& bounce) {
                                     return core::Suggestion{Kind::SplitBounce, bounce.a.raw,
                                                             bounce.b.raw};
                                 },
                                 [](suggestion::EnableLens) {
                                     return core::Suggestion{Kind::EnableLens, {}, {}};
                                 },
                                 [](suggestion::UseSpotlight) {
                                     return core::Suggestion{Kind::UseSpotlight, {}, {}};
                                 }},
                      suggestion);
}

StageSuggestion fromCore(const core::Suggestion& suggestion) {
    switch (suggestion.kind) {
        case core::Suggestion::Kind::SplitBounce:
            return suggestion::SplitBounce{DisplayID(suggestion.a), DisplayID(suggestion.b)};
        case core::Suggestion::Kind::EnableLens: return suggestion::EnableLens{};
        case core::Suggestion::Kind::UseSpotlight: return suggestion::UseSpotlight{};
    }
    // An unlisted kind reads back as UseSpotlight.
    return suggestion::UseSpotlight{};
}

// Fields follow core::Display's aggregate order: id, name, frame, scale, main, built-in.
core::Display toCore(const DisplayDescriptor& display) {
    return {display.id.raw, display.name,   toCore(display.frame),
            display.scale,  display.isMain, display.isBuiltin};
}

// Keeps the order of `sources`; the engine passes only the displays the Stage may show.
core::command::SetTopology setTopology(const std::vector<DisplayDescriptor>& sources) {
    core::command::SetTopology command;
    command.topology.displays.reserve(sources.size());
    for (const DisplayDescriptor& display : sources) {
        command.topology.displays.push_back(toCore(display));
    }
    return command;
}

// Clicks, keys and scrolls become one Activity command that differs only in its kind. Cursor
// movement, mouse buttons and the front window each get their own command. A FrontWindow signal
// without a display or frame leaves that field of the command unset.
core::Command toCore(const ActivitySignal& signal) {
    using namespace core::command;
    return std::visit(
        Overloaded{[](const activity::Click& s) -> core::Command {
                       return Activity{s.display.raw, core::ActivityKind::Click};
                   },
                   [](const activity::Key& s) -> core::Command {
                       return Activity{s.display.raw, core::ActivityKind::Key};
                   },
                   [](const activity::Scroll& s) -> core::Command {
                       return Activity{s.display.raw, core::ActivityKind::Scroll};
                   },
                   [](const activity::Cursor& s) -> core::Command {
                       return Cursor{s.display.raw, s.point.x, s.point.y};
                   },
                   [](const activity::MouseButton& s) -> core::Command {
                       return MouseButton{s.isDown};
                   },
                   [](const activity::FrontWindow& s) -> core::Command {
                       FrontWindow command;
                       if (s.display) command.display = s.display->raw;
                       if (s.frame) command.rect = toCore(*s.frame);
                       return command;
                   }},
        signal);
}

// Width and height clamp separately, so a negative width reaches the core as 0.
core::command::SetCanvas toCore(const intent::SetCanvas& intent) {
    return {clamped<std::uint32_t>(intent.size.width), clamped<std::uint32_t>(intent.size.height)};
}

// A number of -1 becomes 0 rather than wrapping to 4294967295; the scene slots below clamp the
// same way.
core::command::SpotlightNumber toCore(const intent::SpotlightNumber& intent) {
    return {clamped<std::uint32_t>(intent.number)};
}

core::command::ToggleSharedNumber toCore(const intent::ToggleSharedNumber& intent) {
    return {clamped<std::uint32_t>(intent.number)};
}

core::command::SaveScene toCore(const intent::SaveScene& intent) {
    return {clamped<std::uint32_t>(intent.slot)};
}

core::command::RecallScene toCore(const intent::RecallScene& intent) {
    return {clamped<std::uint32_t>(intent.slot)};
}

// The delta stays signed, so a shrink stays negative and is cut only at the int32 limits.
core::command::AdjustSpotlightSize toCore(const intent::AdjustSpotlightSize& intent) {
    return {clamped<std::int32_t>(intent.delta)};
}

// The role comes from tileRole, which combines shared and role. Readability and canvasFrame stay
// none when the core has none.
DisplayTile fromCore(const core::DisplayState& state) {
    return {
        .id = DisplayID(state.id),
        .number = state.number,
        .name = state.name,
        .colorIndex = state.color_index,
        .isShared = state.shared,
        .isBlanked = state.blank,
        .isNeverShare = state.never_share,
        .role = tileRole(state),
        .pxPerPt = state.px_per_pt,
        .readability = fromCoreIfPresent(state.readability),
        .deskFrame = fromCore(state.desk_frame),
        .canvasFrame = fromCoreIfPresent(state.canvas_frame),
        .isIndistinct = state.indistinct,
    };
}

// Spotlight, suggestion and tiles are filled after construction. slateCode is left none here; the
// engine fills it in while on the slate.
StageSnapshot fromCore(const core::Snapshot& snapshot) {
    StageSnapshot result{
        .air = fromCore(snapshot.air),
        .layout = fromCore(snapshot.layout),
        .follow = fromCore(snapshot.follow),
        .lens = fromCore(snapshot.lens),
        .isLensActive = snapshot.lens_active,
        .isSpotlightLocked = snapshot.spotlight_locked,
        .spotlight = std::nullopt,
        .tiles = {},
        .canvas = {snapshot.canvas_width, snapshot.canvas_height},
        .suggestion = std::nullopt,
        .isDeskLiftOn = snapshot.desk_lift,
        .slateCode = std::nullopt,
    };
    if (snapshot.spotlight) result.spotlight = DisplayID(*snapshot.spotlight);
    if (snapshot.suggestion) result.suggestion = fromCore(*snapshot.suggestion);
    result.tiles.reserve(snapshot.displays.size());
    for (const core::DisplayState& state : snapshot.displays) result.tiles.push_back(fromCore(state));
    return result;
}

// The ids the core marks never-share. The engine compares this set with the one capture last heard
// of to tell when capture must be reconciled again.
std::set<std::string> neverShareDisplays(const core::Snapshot& snapshot) {
    std::set<std::string> displays;
    for (const core::DisplayState& display : snapshot.displays) {
        if (display.never_share) displays.insert(display.id);
    }
    return displays;
}

std::vector<CaptureRequest> captureRequests(const std::vector<core::CaptureNeed>& needs,
                                            const std::vector<DisplayDescriptor>& displays,
                                            const std::set<std::string>& neverShare) {
    // Sorted so every request carries the same list in the same order; each request gets the whole
    // list, whatever display it captures.
    std::vector<std::uint32_t> privateDisplays;
    for (const DisplayDescriptor& display : displays) {
        if (neverShare.contains(display.id.raw)) privateDisplays.push_back(display.cgDisplayID);
    }
    std::sort(privateDisplays.begin(), privateDisplays.end());
    std::vector<CaptureRequest> requests;
    for (const core::CaptureNeed& need : needs) {
        const DisplayDescriptor* display = findDisplay(displays, need.display);
        // A need for a display not among `displays` yields no request.
        if (!display) continue;
        requests.push_back({
            .display = display->id,
            .cgDisplayID = display->cgDisplayID,
            .pixelSize = {need.pixel_width, need.pixel_height},
            .framesPerSecond = need.frames_per_second,
            .showsCursor = true,
            .privateDisplays = privateDisplays,
        });
    }
    return requests;
}

}  // namespace zoriva
