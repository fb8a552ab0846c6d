// The core's records, commands and events: the whole vocabulary between the
// core and the application. Enum values keep their published order (value 0
// first); records compare field by field.
//
// Spaces: desk points (origin at the top-left of the main display, y down),
// canvas pixels (origin top-left, y down) and the normalised 0...1 space of one
// display. A Rect does not say which; the field that holds it does.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace zoriva::core {

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    // The overlap of two rectangles, or none when they share no area.
    std::optional<Rect> intersection(const Rect& other) const;
    // This rectangle in the 0...1 space of `outer`; the unit rectangle when
    // `outer` has no area.
    Rect normalized_in(const Rect& outer) const;

    bool operator==(const Rect&) const = default;
};

enum class Air : std::uint8_t { Slate, Live, Hold, Panic };
enum class Layout : std::uint8_t { Desk, Spotlight, Split, Inset, Solo };
enum class Follow : std::uint8_t { Off, Actions, Cursor, Window };
enum class ActivityKind : std::uint8_t { Click, Key, Scroll };
enum class TileKind : std::uint8_t { Live, Blank, Ghost, Placeholder };
enum class TileRole : std::uint8_t { Spotlight, Context, Primary };
enum class LabelStyle : std::uint8_t { Hidden, Numeral, Full };
enum class LabelCorner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Readability : std::uint8_t { Crisp, Readable, HeadlinesOnly, ShapeOnly };

struct Lens {
    enum class Mode : std::uint8_t { Off, Auto, Window, Zoom };
    Mode mode = Mode::Auto;
    // Magnification, meaningful for Zoom only (1 to 8 inside the core).
    double factor = 1.0;

    // The factor takes part only when both lenses zoom.
    bool operator==(const Lens& other) const {
        return mode == other.mode && (mode != Mode::Zoom || factor == other.factor);
    }
};

struct Suggestion {
    enum class Kind : std::uint8_t { SplitBounce, EnableLens, UseSpotlight };
    Kind kind = Kind::SplitBounce;
    // SplitBounce only: the two displays, `a` before `b` in desk order.
    std::string a;
    std::string b;

    bool operator==(const Suggestion&) const = default;
};

struct Display {
    std::string id;
    std::string name;
    Rect frame;  // desk points
    double scale = 1.0;
    bool is_main = false;
    bool is_builtin = false;

    bool operator==(const Display&) const = default;
};

struct Topology {
    std::vector<Display> displays;

    bool operator==(const Topology&) const = default;
};

struct DisplayState {
    std::string id;
    std::uint32_t number = 0;  // 1-based desk position
    std::string name;
    std::uint32_t color_index = 0;
    bool shared = false;
    bool blank = false;
    bool never_share = false;
    std::optional<TileRole> role;
    bool in_picture = false;
    std::optional<double> px_per_pt;
    std::optional<Readability> readability;
    Rect desk_frame;
    std::optional<Rect> canvas_frame;  // settled frame, canvas pixels
    bool indistinct = false;  // never-share because it cannot be told from a never-share twin

    bool operator==(const DisplayState&) const = default;
};

struct Snapshot {
    Air air = Air::Slate;
    Layout layout = Layout::Spotlight;
    Follow follow = Follow::Actions;
    Lens lens;
    bool lens_active = false;
    bool desk_lift = true;
    bool spotlight_locked = false;
    std::optional<std::string> spotlight;
    std::uint32_t canvas_width = 1920;
    std::uint32_t canvas_height = 1080;
    std::vector<DisplayState> displays;  // desk order
    std::optional<Suggestion> suggestion;
    // Never-share marks may have been lost: displays join unshared until the
    // presenter shares or marks one.
    bool never_share_unsure = false;
    std::uint64_t revision = 0;

    bool operator==(const Snapshot&) const = default;
};

struct Tile {
    std::string display;
    std::uint32_t number = 0;
    std::string name;
    std::uint32_t color_index = 0;
    TileKind kind = TileKind::Live;
    TileRole role = TileRole::Primary;
    Rect dst;  // canvas pixels
    Rect src;  // normalised, same shape as dst
    double opacity = 1.0;
    double corner_radius = 0;
    double frame_alpha = 0;
    LabelStyle label = LabelStyle::Hidden;
    double shadow_alpha = 0;
    LabelCorner label_corner = LabelCorner::TopLeft;

    bool operator==(const Tile&) const = default;
};

struct RenderPlan {
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    Air air = Air::Slate;
    std::vector<Tile> tiles;  // back to front
    bool animating = false;
    std::uint64_t generation = 0;

    bool operator==(const RenderPlan&) const = default;
};

struct CaptureNeed {
    std::string display;
    std::uint32_t pixel_width = 0;
    std::uint32_t pixel_height = 0;
    std::uint32_t frames_per_second = 0;

    bool operator==(const CaptureNeed&) const = default;
};

namespace command {

struct SetTopology { Topology topology; bool operator==(const SetTopology&) const = default; };
struct SetCanvas { std::uint32_t width = 0; std::uint32_t height = 0; bool operator==(const SetCanvas&) const = default; };
struct SetLayout { Layout layout = Layout::Spotlight; bool operator==(const SetLayout&) const = default; };
struct Spotlight { std::string display; bool operator==(const Spotlight&) const = default; };
struct SpotlightNumber { std::uint32_t number = 0; bool operator==(const SpotlightNumber&) const = default; };
struct SpotlightPrevious { bool operator==(const SpotlightPrevious&) const = default; };
struct LockSpotlight { bool locked = false; bool operator==(const LockSpotlight&) const = default; };
struct AdjustSpotlightSize { std::int32_t delta = 0; bool operator==(const AdjustSpotlightSize&) const = default; };
struct SetShared { std::string display; bool shared = false; bool operator==(const SetShared&) const = default; };
struct ToggleSharedNumber { std::uint32_t number = 0; bool operator==(const ToggleSharedNumber&) const = default; };
struct SetLens { Lens lens; bool operator==(const SetLens&) const = default; };
struct StepLensZoom { bool operator==(const StepLensZoom&) const = default; };
struct SetFollow { Follow follow = Follow::Actions; bool operator==(const SetFollow&) const = default; };
struct SetDeskLift { bool enabled = false; bool operator==(const SetDeskLift&) const = default; };
struct SetBlank { std::string display; bool blank = false; bool operator==(const SetBlank&) const = default; };
struct SetNeverShare { std::string display; bool locked = false; bool operator==(const SetNeverShare&) const = default; };
struct Panic { bool operator==(const Panic&) const = default; };
struct RestoreFromPanic { bool operator==(const RestoreFromPanic&) const = default; };
struct GoLive { bool operator==(const GoLive&) const = default; };
struct GoToSlate { bool operator==(const GoToSlate&) const = default; };
struct SetHold { bool hold = false; bool operator==(const SetHold&) const = default; };
struct Activity { std::string display; ActivityKind kind = ActivityKind::Click; bool operator==(const Activity&) const = default; };
struct Cursor { std::string display; double x = 0; double y = 0; bool operator==(const Cursor&) const = default; };
struct MouseButton { bool down = false; bool operator==(const MouseButton&) const = default; };
struct FrontWindow {
    std::optional<std::string> display;
    std::optional<Rect> rect;  // desk points
    bool operator==(const FrontWindow&) const = default;
};
struct SaveScene { std::uint32_t slot = 0; bool operator==(const SaveScene&) const = default; };
struct RecallScene { std::uint32_t slot = 0; bool operator==(const RecallScene&) const = default; };

}  // namespace command

using Command = std::variant<command::SetTopology, command::SetCanvas, command::SetLayout,
                             command::Spotlight, command::SpotlightNumber,
                             command::SpotlightPrevious, command::LockSpotlight,
                             command::AdjustSpotlightSize, command::SetShared,
                             command::ToggleSharedNumber, command::SetLens, command::StepLensZoom,
                             command::SetFollow, command::SetDeskLift, command::SetBlank,
                             command::SetNeverShare, command::Panic, command::RestoreFromPanic,
                             command::GoLive, command::GoToSlate, command::SetHold,
                             command::Activity, command::Cursor, command::MouseButton,
                             command::FrontWindow, command::SaveScene, command::RecallScene>;

namespace event {

struct SnapshotChanged { bool operator==(const SnapshotChanged&) const = default; };
struct CaptureNeedsChanged { bool operator==(const CaptureNeedsChanged&) const = default; };
struct SpotlightMoved {
    std::string display;
    bool automatic = false;  // true only when the director moved it
    bool operator==(const SpotlightMoved&) const = default;
};
struct AirChanged { Air air = Air::Slate; bool operator==(const AirChanged&) const = default; };

}  // namespace event

using Event = std::variant<event::SnapshotChanged, event::CaptureNeedsChanged,
                           event::SpotlightMoved, event::AirChanged>;

// Printers for test failures.
std::ostream& operator<<(std::ostream& out, const Rect& rect);
std::ostream& operator<<(std::ostream& out, Air air);
std::ostream& operator<<(std::ostream& out, Layout layout);
std::ostream& operator<<(std::ostream& out, Follow follow);
std::ostream& operator<<(std::ostream& out, TileKind kind);
std::ostream& operator<<(std::ostream& out, TileRole role);
std::ostream& operator<<(std::ostream& out, LabelStyle style);
std::ostream& operator<<(std::ostream& out, LabelCorner corner);
std::ostream& operator<<(std::ostream& out, Readability readability);
std::ostream& operator<<(std::ostream& out, const Lens& lens);
std::ostream& operator<<(std::ostream& out, const Display& display);
std::ostream& operator<<(std::ostream& out, const Tile& tile);
std::ostream& operator<<(std::ostream& out, const CaptureNeed& need);
std::ostream& operator<<(std::ostream& out, const Event& event);

}  // namespace zoriva::core
