// Moves the spotlight by itself to where the presenter works, with hold-offs
// and cool-downs so the picture never flickers between displays. The director
// only records evidence and answers polls; the Stage moves the spotlight and
// reports each automatic move back through `moved`.
//
// Times are seconds on the Stage's clock; positions are desk points.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "zoriva/core/api.hpp"
#include "zoriva/core/director_context.hpp"

namespace zoriva::core::director {

inline constexpr double actions_delay = 0.25;
inline constexpr double typing_guard = 1.5;  // after a Key on the spotlit display
inline constexpr double arrival_confirmation = 0.4;
inline constexpr double dwell_time = 1.2;
inline constexpr double travel_needed = 40;  // desk points of slow motion
inline constexpr double slow_speed = 800;    // desk points per second, at most
inline constexpr double move_cooldown = 3;
inline constexpr double bounce_cooldown = 8;
inline constexpr double bounce_window = 10;  // a move back sooner is a bounce
inline constexpr std::uint32_t bounces_for_split = 2;
inline constexpr double manual_hold_off = 20;

// The display the cursor is settled on, or has just arrived on.
struct CursorDwell {
    std::string display;
    double since = 0;          // arrival
    double slow_time = 0;      // seconds of motion at no more than slow_speed
    double slow_distance = 0;  // desk points of that motion
    double last_at = 0;        // latest sample on this display

    bool operator==(const CursorDwell&) const = default;
};

// The two displays the spotlight bounced between: the latest move's origin
// and destination.
using BouncePair = std::pair<std::string, std::string>;

class Director {
public:
    // Presenter activity on a display the Stage knows. A Key on the spotlit
    // display starts the typing guard in every mode; under Follow Actions a
    // display other than the spotlight becomes the candidate.
    void observe_activity(const DirectorContext& context, std::string_view display,
                          ActivityKind kind);
    // A cursor sample; no display (or a non-finite position) drops the cursor
    // evidence.
    void observe_cursor(const DirectorContext& context, const std::optional<std::string>& display,
                        double x, double y);
    // The display holding the front window, or none when unknown.
    void observe_front_window(const DirectorContext& context,
                              const std::optional<std::string>& display);

    // The display that should take the spotlight at context.now, if any.
    std::optional<std::string> poll(const DirectorContext& context);
    // When the director next wants to be polled; none when it waits for nothing.
    std::optional<double> next_due(const DirectorContext& context) const;

    // An automatic move from `from` to `to` happened at `now`.
    void moved(const std::optional<std::string>& from, const std::string& to, double now);
    // The spotlight was placed by hand (or a scene recalled): hold off for
    // manual_hold_off seconds and forget all evidence and bounce history.
    void manual_override(double now);

    // Back to rest; called on every air change.
    void stand_down();
    void forget_evidence();
    void forget_cursor();
    // Drops a candidate or bounce pair that names `display`.
    void forget_display(std::string_view display);
    // The cursor must settle afresh on a display that just became eligible.
    void display_became_eligible(std::string_view display);
    void clear_suggestion();

    // The pair to offer the Split layout for, once the spotlight has bounced
    // bounces_for_split times in a row.
    const std::optional<BouncePair>& suggestion() const { return bounce_pair; }

private:
    struct Candidate {
        std::string display;
        double due = 0;
    };
    struct CursorSample {
        std::string display;
        double x = 0;
        double y = 0;
        double at = 0;
    };
    struct AutoMove {
        std::string to;
        std::optional<std::string> from;
        double at = 0;
    };

    std::optional<std::string> poll_cursor(const DirectorContext& context);
    std::optional<std::string> poll_candidate(const DirectorContext& context);
    std::optional<double> dwell_due(const DirectorContext& context) const;

    std::optional<Candidate> candidate;
    std::optional<CursorSample> last_cursor;
    std::optional<CursorDwell> dwell;
    std::optional<CursorDwell> arriving;
    std::optional<AutoMove> last_move;
    std::optional<BouncePair> bounce_pair;
    double cooldown_until = -std::numeric_limits<double>::infinity();
    double manual_until = -std::numeric_limits<double>::infinity();
    double typing_until = -std::numeric_limits<double>::infinity();
    std::uint32_t bounces = 0;
};

std::ostream& operator<<(std::ostream& out, const CursorDwell& dwell);

}  // namespace zoriva::core::director
