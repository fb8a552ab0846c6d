// The Stage: every piece of state behind the Core facade, and the operations
// the facade wraps in its lock and roll-back guard. Single-threaded; the Core
// serialises access.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/core/animator.hpp"
#include "zoriva/core/api.hpp"
#include "zoriva/core/arrange.hpp"
#include "zoriva/core/director.hpp"
#include "zoriva/core/persist.hpp"
#include "zoriva/core/shared.hpp"
#include "zoriva/core/target.hpp"
#include "zoriva/core/topology.hpp"

namespace zoriva::core {

// One connected display, in desk order; its desk number is its index plus one.
struct Screen {
    std::string id;
    std::string name;
    Rect frame;  // desk points
    double scale = 1.0;
    std::uint32_t color_index = 0;  // 0 to 3
    bool is_main = false;
    bool shared = false;
    bool blank = false;

    bool operator==(const Screen&) const = default;
};

// A shared display that left the desk a moment ago; drawn as a placeholder.
struct Departed {
    Screen screen;
    double left_at = 0;  // Stage seconds
    std::uint32_t position = 0;  // 1-based desk number when it left
    bool had_spotlight = false;

    bool operator==(const Departed&) const = default;
};

// What the Stage remembers about displays across topology changes.
// Ordered by id; looked up by any string without copying it.
using IdSet = std::set<std::string, std::less<>>;

struct Memory {
    std::map<std::string, std::uint32_t, std::less<>> colors;  // at most 256 entries
    IdSet never_share;                                        // never weakened by a load
    // Marks may have been lost with a damaged document: displays join the
    // desk not shared until the presenter shares or marks one by hand.
    bool never_share_unsure = false;
    IdSet withdrawn;                                          // explicitly stopped sharing
    IdSet blanked;
    // Connected twins of never-share displays that the presenter said are
    // other monitors. Never saved, and forgotten whenever a display of their
    // family comes or goes, since a swap of cables moves marks between twins.
    IdSet told_apart;

    bool operator==(const Memory&) const = default;
};

struct StoredScene {
    Lens lens;
    Layout layout = Layout::Spotlight;
    std::uint32_t spotlight_step = 2;
    std::optional<std::string> spotlight;
    std::set<std::string> shared;

    bool operator==(const StoredScene&) const = default;
};

// The sorted ids of every connected display.
using Setup = std::vector<std::string>;
// Scenes per setup, then per slot (1 to 9).
using Scenes = std::map<Setup, std::map<std::uint32_t, StoredScene>>;

struct Pulse {
    std::string display;
    double start = 0;
    bool pending = false;  // start is fixed by the next recompute

    bool operator==(const Pulse&) const = default;
};

struct CursorRecord {
    std::string display;
    double x = 0;  // desk points
    double y = 0;

    bool operator==(const CursorRecord&) const = default;
};

struct FrontWindowRecord {
    std::optional<std::string> display;
    Rect rect;  // desk points; counts only when rect_valid
    bool rect_valid = false;

    bool operator==(const FrontWindowRecord&) const = default;
};

// The picture frozen when Hold began.
struct Frozen {
    std::vector<Tile> tiles;
    std::vector<CaptureNeed> needs;
    std::vector<animation::Actor> actors;  // stilled at their pose when Hold began
    std::optional<std::string> spotlight;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;

    bool operator==(const Frozen&) const = default;
};

// The picture last handed out, to tell whether the next one differs.
struct PublishedPlan {
    std::vector<Tile> tiles;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    Air air = Air::Slate;
};

class Stage {
public:
    static constexpr std::size_t max_pending_events = 256;
    static constexpr int max_advance_rounds = 64;
    static constexpr double placeholder_life = 5.0;  // seconds
    // Marks for displays that are neither connected nor placeholders stop here;
    // a display the Stage knows can always be marked, and loads add marks, so
    // the remembered set itself has no limit.
    static constexpr std::size_t max_unknown_never_share = 256;

    // Each operation works out the effective time from `now` first.
    std::vector<Event> dispatch(const Command& command, double now);
    RenderPlan tick(double now);
    const Snapshot& snapshot() const { return *published; }
    const std::vector<CaptureNeed>& capture_needs() const { return *published_needs; }
    std::vector<Event> drain_events();
    std::string save_state() const;
    bool load_state(std::string_view json);
    // Adds the marks a damaged document still holds; unless they are
    // complete, shared displays stop being shared (see Memory).
    void load_salvage(const persist::Salvage& salvage);

    // A plan with no tiles that says a call failed.
    RenderPlan neutral_plan() const;

    // Pieces of the above, public so that tests can drive them directly.
    double effective_time(double now) const;
    void advance_to(double t);
    void raise(Event event);
    void publish();
    Motion set_topology(const Topology& topology);
    std::optional<std::string> fallback_spotlight() const;
    // Takes the target by value: callers pass the Stage's own fields
    // (previous_spotlight), which this overwrites.
    void move_spotlight(std::optional<std::string> target, bool automatic);
    bool is_connected(std::string_view display) const;
    // Marked never-share, or indistinct.
    bool is_never_share(std::string_view display) const;
    // Not marked itself, but of the family of a display that is and not told
    // apart from it: Zoriva cannot be sure it is not that display.
    bool is_indistinct(std::string_view display) const;
    bool may_capture(const Screen& screen) const;

    const std::vector<Screen>& connected() const { return screens(); }
    const std::vector<Departed>& placeholders() const { return departed(); }
    const Memory& memory() const { return remembered.get(); }
    std::optional<double> time() const { return clock; }

private:
    // Large state sits in shared, copy-on-write blocks so that the copy each
    // call takes for its roll-back is a handful of reference counts.
    const std::vector<Screen>& screens() const { return screen_list.get(); }
    std::vector<Screen>& edit_screens() { return screen_list.edit(); }
    const std::vector<Departed>& departed() const { return departed_list.get(); }
    std::vector<Departed>& edit_departed() { return departed_list.edit(); }
    const animation::Animator& animator() const { return motion.get(); }
    animation::Animator& edit_animator() { return motion.edit(); }
    const director::Director& director() const { return direction.get(); }
    director::Director& edit_director() { return direction.edit(); }
    const arrange::Arrangement& arrangement() const { return *arranged; }

    // One capture need, naming its screen instead of copying its id.
    struct PendingNeed {
        const Screen* screen = nullptr;
        std::uint32_t pixel_width = 0;
        std::uint32_t pixel_height = 0;
        std::uint32_t frames_per_second = 0;
    };
    using PendingNeeds = std::array<PendingNeed, topology::max_screens>;

    struct Due {
        double at = 0;
        bool placeholder = false;  // else a director deadline
    };

    void apply(const Command& command);
    Motion on(const command::SetTopology& c);
    Motion on(const command::SetCanvas& c);
    Motion on(const command::SetLayout& c);
    Motion on(const command::Spotlight& c);
    Motion on(const command::SpotlightNumber& c);
    Motion on(const command::SpotlightPrevious& c);
    Motion on(const command::LockSpotlight& c);
    Motion on(const command::AdjustSpotlightSize& c);
    Motion on(const command::SetShared& c);
    Motion on(const command::ToggleSharedNumber& c);
    Motion on(const command::SetLens& c);
    Motion on(const command::StepLensZoom& c);
    Motion on(const command::SetFollow& c);
    Motion on(const command::SetDeskLift& c);
    Motion on(const command::SetBlank& c);
    Motion on(const command::SetNeverShare& c);
    Motion on(const command::Panic& c);
    Motion on(const command::RestoreFromPanic& c);
    Motion on(const command::GoLive& c);
    Motion on(const command::GoToSlate& c);
    Motion on(const command::SetHold& c);
    Motion on(const command::Activity& c);
    Motion on(const command::Cursor& c);
    Motion on(const command::MouseButton& c);
    Motion on(const command::FrontWindow& c);
    Motion on(const command::SaveScene& c);
    Motion on(const command::RecallScene& c);

    Motion set_shared(const std::string& display, bool share);
    void unshare(Screen& s);
    bool remove_placeholder(std::string_view display);
    Motion spotlight_by_hand(std::optional<std::string> display);
    void clear_had_spotlight();
    Motion set_blank(const std::string& display, bool blank);
    void set_never_share(const std::string& display, bool locked);
    void confirm_marks();
    // After marks were added: unshares what they now cover, moving the
    // spotlight once, and starts the picture afresh.
    void apply_marks();
    Setup setup() const;
    void save_scene(std::uint32_t slot);
    std::size_t scene_count() const;
    Motion recall_scene(std::uint32_t slot);
    Motion go(Air target);
    Frozen freeze() const;
    void resume_from(const Frozen& held);

    // Hand-offs to the director and the animator.
    void observe_activity(const std::string& display, ActivityKind kind);
    void observe_cursor(const std::optional<std::string>& display, double x, double y);
    void observe_front_window(const std::optional<std::string>& display);
    void forget_display(const std::string& display);
    void forget_director_display(const std::string& display);
    void drop_animation(std::string_view display);
    void drop_leaving_tile(std::string_view display);
    void display_became_eligible(const std::string& display);
    void record_manual_override();
    void forget_director_evidence();
    void forget_split_suggestion();
    void reset_director();
    bool any_tile_lifted() const;

    void refresh(Motion reason);
    std::optional<Due> next_due() const;
    void retire_placeholders();
    std::uint32_t assign_color(const std::set<std::uint32_t>& in_use);
    // Stops sharing every connected display that has become indistinct.
    void unshare_indistinct();
    // Forgets the twins told apart in every family that gains or loses a display.
    void forget_told_apart(const std::vector<Screen>& before, const std::vector<Display>& after);
    // The screens of a new topology, each carried over, back from leaving or new.
    struct Arrivals {
        std::vector<Screen> screens;
        std::set<std::uint32_t> colors_in_use;
        std::vector<std::size_t> fresh;  // indexes of displays never seen a moment ago
        std::optional<std::string> returning_spotlight;
        bool entered = false;  // a new display joined shared
    };
    Arrivals arrive(const std::vector<Display>& displays, const std::vector<Screen>& old);
    Screen carry_over(const Display& d, const Screen& stayed, Arrivals& arrivals) const;
    Screen bring_back(const Display& d, std::vector<Departed>::const_iterator back, Arrivals& arrivals);
    Screen welcome(const Display& d, Arrivals& arrivals);
    // Remembered colours first, so a new colour never takes one a returning display keeps.
    void color_fresh(Arrivals& arrivals);
    void record_departures(const std::vector<Screen>& old, const std::vector<Screen>& next);
    void settle_spotlight(const std::optional<std::string>& returning);
    std::vector<arrange::Part> parts() const;
    arrange::Input arrangement_input() const;
    std::vector<Tile> compose(double t) const;
    std::optional<std::pair<TileKind, Rect>> kind_now(const animation::Actor& actor) const;
    Tile tile(const animation::Actor& actor, TileKind kind, const Rect& desk,
              const animation::Pose& pose, double t) const;
    std::vector<CaptureNeed> capture_needs_at(double t) const;
    std::size_t pending_needs_at(double t, PendingNeeds& pending) const;
    bool needs_unchanged(double t) const;
    void publish_needs(std::vector<CaptureNeed> needs);
    std::vector<DisplayState> describe() const;
    std::optional<Suggestion> suggest() const;
    Snapshot compose_snapshot() const;
    void filter_held_picture();
    bool is_animating(double t) const;
    director::DirectorContext director_context() const;
    void poll_director();
    const Screen* screen(std::string_view display) const;
    // The screen, in a copy this Stage may change; null when not connected.
    Screen* editable_screen(std::string_view display);

    // Clock and published state.
    std::optional<double> clock;
    std::shared_ptr<const Snapshot> published = std::make_shared<const Snapshot>();
    std::shared_ptr<const std::vector<CaptureNeed>> published_needs =
        std::make_shared<const std::vector<CaptureNeed>>();
    bool snapshot_stale = true;  // a recompute happened since the last publish
    std::shared_ptr<const PublishedPlan> last_plan;
    std::uint64_t generation = 0;
    std::vector<Event> pending_events;

    // The desk.
    Shared<std::vector<Screen>> screen_list;
    Shared<std::vector<Departed>> departed_list;
    Shared<Memory> remembered;
    bool seen_displays = false;

    // The presenter's choices.
    Air air = Air::Slate;
    Layout layout = Layout::Spotlight;
    Follow follow = Follow::Actions;
    Lens lens;
    bool desk_lift = true;
    bool spotlight_locked = false;
    bool mouse_down = false;
    std::uint32_t spotlight_step = 2;
    std::uint32_t canvas_width = 1920;
    std::uint32_t canvas_height = 1080;
    std::optional<std::string> spotlight;
    std::optional<std::string> previous_spotlight;
    std::optional<Pulse> pulse;
    std::optional<CursorRecord> cursor;
    std::optional<FrontWindowRecord> front_window;
    std::shared_ptr<const Frozen> frozen;
    Shared<Scenes> scenes;

    // The picture's machinery.
    std::shared_ptr<const arrange::Arrangement> arranged = std::make_shared<const arrange::Arrangement>();
    Shared<animation::Animator> motion;
    Shared<director::Director> direction;
};

}  // namespace zoriva::core
