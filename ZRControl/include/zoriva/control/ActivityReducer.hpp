// Turns raw observations of the presenter's input into activity signals:
// throttles the pointer and the scroll wheel, attributes typing to the front
// window's display, ignores the application's own hotkey presses and reports
// nothing on its virtual display. Pure; times are media-clock seconds and
// points are desk points.
#pragma once

#include <optional>
#include <ostream>
#include <utility>
#include <variant>
#include <vector>

#include "zoriva/control/DeskMap.hpp"
#include "zoriva/foundation/ActivitySignal.hpp"

namespace zoriva {

namespace observation {
// The frontmost application's front window; no rect when none qualifies.
struct Window {
    std::optional<Rect> rect{};
    bool operator==(const Window&) const = default;
};
// The application itself is frontmost.
struct OwnProcess {
    bool operator==(const OwnProcess&) const = default;
};
}  // namespace observation

using FrontWindowObservation = std::variant<observation::Window, observation::OwnProcess>;

namespace observation {
std::ostream& operator<<(std::ostream& out, const FrontWindowObservation& observation);
}  // namespace observation

struct ActivityReducer {
    struct Tuning {
        double cursorInterval = 1.0 / 30;  // at most one pointer signal per interval
        double scrollInterval = 0.1;       // at most one scroll signal per interval
        double keySettle = 0.03;           // a key press is examined once this old
        double keySlack = 0.002;           // overlap added to each key window
        double hotkeyGrace = 0.5;          // key presses this soon after an own hotkey are ignored

        bool operator==(const Tuning&) const = default;
    };

    struct FrontState {
        std::optional<DisplayID> display{};
        std::optional<Rect> rect{};

        bool operator==(const FrontState&) const = default;
    };

    struct CursorOutcome {
        std::vector<ActivitySignal> signals{};
        std::optional<double> flushDelay{};  // seconds until a held-back move should be flushed

        bool operator==(const CursorOutcome&) const = default;
    };

    Tuning tuning{};
    DeskMap desk{};
    std::optional<double> lastCursorSlot{};
    bool cursorIsPending = false;
    std::optional<Point> lastSeenCursor{};
    std::optional<std::pair<DisplayID, Point>> lastCursor{};
    std::optional<double> lastScroll{};
    bool isButtonDown = false;
    std::optional<double> lastKeyPoll{};
    std::optional<FrontState> front{};
    bool ownProcessIsFront = false;

    std::vector<ActivitySignal> setDisplays(const std::vector<DisplayDescriptor>& displays);
    CursorOutcome cursorMoved(Point point, double time);
    std::vector<ActivitySignal> mouseDown(Point point);
    std::vector<ActivitySignal> scrolled(Point point, double time);
    // `secondsSinceLastKeyDown` anywhere on the system; `lastOwnHotkeyPress`
    // from the HotkeyPressLog.
    std::vector<ActivitySignal> keyPoll(double now, double secondsSinceLastKeyDown,
                                        std::optional<double> lastOwnHotkeyPress);
    std::vector<ActivitySignal> frontWindowObserved(const FrontWindowObservation& observation);
    // Releases a button believed down and forgets everything but the tuning
    // and the desk.
    std::vector<ActivitySignal> stop();

    bool operator==(const ActivityReducer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ActivityReducer::FrontState& state);
std::ostream& operator<<(std::ostream& out, const ActivityReducer::CursorOutcome& outcome);

}  // namespace zoriva
