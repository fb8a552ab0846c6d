/*
 * Turns pointer, scroll, key-poll and front-window observations into activity signals, naming the
 * display each one falls on through the DeskMap `desk`. Cursor and scroll signals are limited to
 * one per interval from `tuning`. A cursor move that falls inside the interval is held back, and
 * the caller is told how long to wait before a flush. A key poll reports a key-down only once it
 * has settled, only on the front window's display, and not when it matches the application's own
 * hotkey press or when the application's own process is in front. stop clears every field except
 * tuning and desk.
 */
#include "zoriva/control/ActivityReducer.hpp"

#include <cmath>
#include <utility>

#include "zoriva/foundation/OrNone.hpp"
#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

namespace {

// Keeps floating-point sums of intervals from dropping a signal that is due.
constexpr double timeTolerance = 1e-9;

// True only when last exists and now lies in [last, last + interval), less the tolerance. With
// last 1.0 and interval 0.1, now 1.05 is within, 1.1 is not, and a clock that went back to 0.9 is
// not.
bool withinInterval(std::optional<double> last, double now, double interval) {
    if (!last) return false;
    const double elapsed = now - *last;
    return elapsed >= 0 && elapsed < interval - timeTolerance;
}

std::optional<DisplayID> idOf(const std::optional<DisplayDescriptor>& display) {
    if (!display) return std::nullopt;
    return display->id;
}

}  // namespace

// A new display arrangement can put the front window's rectangle on another display; a FrontWindow
// signal goes out only when its display id changes.
std::vector<ActivitySignal> ActivityReducer::setDisplays(const std::vector<DisplayDescriptor>& displays) {
    desk = DeskMap(displays);
    if (!front || !front->rect) return {};
    const auto display = idOf(desk.display(*front->rect));
    if (display == front->display) return {};
    front->display = display;
    return {activity::FrontWindow{display, front->rect}};
}

ActivityReducer::CursorOutcome ActivityReducer::cursorMoved(Point point, double time) {
    lastSeenCursor = point;
    // Inside the interval only lastSeenCursor is updated, and the returned delay is what remains
    // of the interval. With the last slot at 2.00, an interval of 0.05 and a move at 2.02, the
    // flush comes 0.03 later.
    if (withinInterval(lastCursorSlot, time, tuning.cursorInterval)) {
        cursorIsPending = true;
        return {{}, tuning.cursorInterval - (time - *lastCursorSlot)};
    }
    // A move past the interval opens a new slot even when it lands on no display or repeats the
    // last point, so it still restarts the interval.
    lastCursorSlot = time;
    cursorIsPending = false;
    const auto display = desk.display(point);
    if (!display) return {};
    // The same point on the same display is not reported twice.
    if (lastCursor && lastCursor->first == display->id && lastCursor->second == point) return {};
    lastCursor = std::pair(display->id, point);
    return {{activity::Cursor{display->id, point}}, std::nullopt};
}

// Built from lists: GCC 12 at -O3 takes a growing vector of signals for uninitialised.
std::vector<ActivitySignal> ActivityReducer::mouseDown(Point point) {
    const auto display = desk.display(point);
    // exchange sets isButtonDown and returns the old value, so MouseButton{true} goes out only on
    // the first press; a press off every display still reports the button.
    const bool pressed = !std::exchange(isButtonDown, true);
    if (display && pressed) return {activity::Click{display->id}, activity::MouseButton{true}};
    if (display) return {activity::Click{display->id}};
    if (pressed) return {activity::MouseButton{true}};
    return {};
}

std::vector<ActivitySignal> ActivityReducer::scrolled(Point point, double time) {
    const auto display = desk.display(point);
    // A scroll that is off every display, or that comes within the interval, is dropped without
    // restarting the interval.
    if (!display || withinInterval(lastScroll, time, tuning.scrollInterval)) return {};
    lastScroll = time;
    return {activity::Scroll{display->id}};
}

std::vector<ActivitySignal> ActivityReducer::keyPoll(double now, double secondsSinceLastKeyDown,
                                                     std::optional<double> lastOwnHotkeyPress) {
    if (!lastKeyPoll) {
        // The first window starts when polling begins.
        lastKeyPoll = now + tuning.keySettle;
        return {};
    }
    const double interval = now - *lastKeyPoll;
    lastKeyPoll = now;
    const double seconds = secondsSinceLastKeyDown;
    if (!(interval > 0) || !std::isfinite(seconds)) return {};
    // Only key-downs old enough to have settled and not examined last time.
    if (!(seconds >= tuning.keySettle && seconds < interval + tuning.keySettle + tuning.keySlack)) return {};
    // now minus seconds is the moment of the key-down; up to hotkeyGrace after the application's
    // own hotkey press, the key-down is taken to be that hotkey.
    if (lastOwnHotkeyPress && now - seconds <= *lastOwnHotkeyPress + tuning.hotkeyGrace) return {};
    if (ownProcessIsFront || !front || !front->display) return {};
    return {activity::Key{*front->display}};
}

std::vector<ActivitySignal> ActivityReducer::frontWindowObserved(const FrontWindowObservation& observation) {
    // Seeing its own process leaves front untouched, so when the same window comes back to the
    // front no signal is sent.
    if (std::holds_alternative<observation::OwnProcess>(observation)) {
        ownProcessIsFront = true;
        return {};
    }
    ownProcessIsFront = false;
    const auto& rect = std::get<observation::Window>(observation).rect;
    // A window without a rectangle gets no display, and the pair is compared with the stored state
    // as a whole.
    const FrontState state{rect ? idOf(desk.display(*rect)) : std::nullopt, rect};
    if (front == state) return {};
    front = state;
    return {activity::FrontWindow{state.display, state.rect}};
}

std::vector<ActivitySignal> ActivityReducer::stop() {
    std::vector<ActivitySignal> signals;
    // A held button is reported released before the reset, so listeners do not keep a button
    // pressed; the fresh reducer keeps only tuning and desk.
    if (isButtonDown) signals.push_back(activity::MouseButton{false});
    *this = ActivityReducer{tuning, std::move(desk)};
    return signals;
}

std::ostream& operator<<(std::ostream& out, const ActivityReducer::FrontState& state) {
    // Absent display or rectangle print through OrNone rather than being left out.
    return out << "FrontState(" << OrNone{state.display} << ", " << OrNone{state.rect} << ")";
}

std::ostream& operator<<(std::ostream& out, const ActivityReducer::CursorOutcome& outcome) {
    out << "CursorOutcome(";
    for (const auto& signal : outcome.signals) out << signal << " ";
    return out << "flush " << OrNone{outcome.flushDelay} << ")";
}

namespace observation {
std::ostream& operator<<(std::ostream& out, const FrontWindowObservation& observation) {
    return std::visit(Overloaded{[&](const Window& window) -> std::ostream& {
                                     return out << "window(" << OrNone{window.rect} << ")";
                                 },
                                 [&](const OwnProcess&) -> std::ostream& { return out << "ownProcess"; }},
                      observation);
}
}  // namespace observation

}  // namespace zoriva
