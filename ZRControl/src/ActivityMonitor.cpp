/*
 * Turns raw inputs from an ActivityEnvironment into activity signals by passing them to an
 * ActivityReducer and delivering whatever it returns through onSignal. start installs an input
 * callback in the environment and stop removes it. Between the two, handle dispatches each input,
 * and the periodic tick does three jobs: it reports a lost button release, catches up missed
 * pointer moves and polls the front window and the keys. Every signal goes through emit, which
 * queues it, so signals raised while onSignal runs are delivered afterwards, in order.
 */
#include "zoriva/control/ActivityMonitor.hpp"

namespace zoriva {

namespace {
// With m_ticks restarting at 0 on start, the front window is read on ticks 5, 10, 15 and so on,
// unless a mouse-up asks for an earlier read.
constexpr std::int64_t ticksPerFrontWindowPoll = 5;
}  // namespace

// m_self owns a pointer to this monitor; the environment callback keeps only a weak_ptr to it, so
// the callback never keeps the monitor reachable.
ActivityMonitor::ActivityMonitor(ActivityEnvironment& environment, const HotkeyPressLog& pressLog)
    : m_environment(environment), m_pressLog(pressLog), m_self(std::make_shared<ActivityMonitor*>(this)) {}

ActivityMonitor::~ActivityMonitor() {
    // Expires the weak pointer before uninstalling, so any input the environment still delivers
    // finds no monitor and is ignored.
    m_self.reset();
    if (m_isRunning) m_environment.uninstall();
}

// The displays are replaced on every call, so a second start acts like update; the rest runs only
// when the monitor is not already running.
void ActivityMonitor::start(const std::vector<DisplayDescriptor>& displays) {
    emit(m_reducer.setDisplays(displays));
    if (m_isRunning) return;
    m_isRunning = true;
    m_ticks = 0;
    m_frontWindowMayHaveChanged = false;
    m_environment.install([self = std::weak_ptr<ActivityMonitor*>(m_self)](ActivityInput input) {
        // Locking fails once the destructor has reset m_self, so late inputs do nothing.
        if (const auto monitor = self.lock()) (*monitor)->handle(input);
    });
    // Starts the key clock only; nothing can be reported yet.
    emit(m_reducer.keyPoll(m_environment.now(), m_environment.secondsSinceLastKeyDown(), m_pressLog.lastPress));
    // Seeds the last seen position, so the first tick reports a move only if the pointer has moved
    // since start.
    m_reducer.lastSeenCursor = m_environment.pointerLocation();
    // Reads the front window at once: key signals name the front window's display and would be
    // skipped until it is known.
    observeFrontWindow();
}

void ActivityMonitor::update(const std::vector<DisplayDescriptor>& displays) {
    emit(m_reducer.setDisplays(displays));
}

void ActivityMonitor::stop() {
    if (!m_isRunning) return;
    m_isRunning = false;
    m_environment.uninstall();
    emit(m_reducer.stop());
}

std::optional<std::pair<DisplayID, Point>> ActivityMonitor::cursorLocation() {
    const auto pointer = m_environment.pointerLocation();
    if (!pointer) return std::nullopt;
    const auto display = m_reducer.desk.display(*pointer);
    if (!display) return std::nullopt;
    return std::pair(display->id, *pointer);
}

void ActivityMonitor::handle(ActivityInput input) {
    // Inputs that arrive after stop are dropped.
    if (!m_isRunning) return;
    const auto pointer = m_environment.pointerLocation();
    switch (input) {
        case ActivityInput::mouseDragged:
            // A drag that arrives without a recorded mouse-down reports the button as pressed,
            // then falls through to report the move.
            if (!m_reducer.isButtonDown) {
                m_reducer.isButtonDown = true;
                emit({activity::MouseButton{true}});
            }
            [[fallthrough]];
        case ActivityInput::mouseMoved:
            if (pointer) moveCursor(*pointer);
            break;
        case ActivityInput::mouseDown:
            if (pointer) emit(m_reducer.mouseDown(*pointer));
            break;
        case ActivityInput::mouseUp:
            // The release is reported only when the environment says no button is still held, so
            // letting go of one of two held buttons keeps the button down.
            if (!m_environment.isMouseButtonPressed() && m_reducer.isButtonDown) {
                m_reducer.isButtonDown = false;
                emit({activity::MouseButton{false}});
            }
            // A click may have brought another window forward, so the next tick reads the front
            // window without waiting for the fifth tick.
            m_frontWindowMayHaveChanged = true;
            break;
        case ActivityInput::scrolled:
            if (pointer) emit(m_reducer.scrolled(*pointer, m_environment.now()));
            break;
        case ActivityInput::tick:
            tick();
            break;
        case ActivityInput::cursorFlush:
            // A scheduled flush reports the position that the cursor interval held back; if a
            // later move already sent it, cursorIsPending is false and nothing happens.
            if (m_reducer.cursorIsPending && pointer) moveCursor(*pointer);
            break;
        case ActivityInput::frontChanged:
            m_frontWindowMayHaveChanged = false;
            observeFrontWindow();
            break;
    }
}

// A lost button-up is repaired here, pointer moves the event monitors missed
// are caught up, the front window is polled every fifth tick and the keys on
// every tick.
void ActivityMonitor::tick() {
    ++m_ticks;
    // Repairs a missed release in the same way as mouseUp, in case the release event never
    // arrived.
    if (!m_environment.isMouseButtonPressed() && m_reducer.isButtonDown) {
        m_reducer.isButtonDown = false;
        emit({activity::MouseButton{false}});
    }
    const auto pointer = m_environment.pointerLocation();
    if (pointer && pointer != m_reducer.lastSeenCursor) moveCursor(*pointer);
    if (m_frontWindowMayHaveChanged || m_ticks % ticksPerFrontWindowPoll == 0) {
        m_frontWindowMayHaveChanged = false;
        observeFrontWindow();
    }
    // A signal delivered above may have led onSignal to call stop, and then no key poll follows.
    if (!m_isRunning) return;
    emit(m_reducer.keyPoll(m_environment.now(), m_environment.secondsSinceLastKeyDown(), m_pressLog.lastPress));
}

void ActivityMonitor::moveCursor(Point point) {
    auto outcome = m_reducer.cursorMoved(point, m_environment.now());
    emit(std::move(outcome.signals));
    // A move inside the cursor interval is held back, so a flush is scheduled for when the
    // interval ends; without it the final resting position would never be reported.
    if (outcome.flushDelay) m_environment.scheduleCursorFlush(*outcome.flushDelay);
}

void ActivityMonitor::observeFrontWindow() { emit(m_reducer.frontWindowObserved(m_environment.frontWindow())); }

void ActivityMonitor::emit(std::vector<ActivitySignal> signals) {
    m_outbox.insert(m_outbox.end(), signals.begin(), signals.end());
    // A call made from inside onSignal only appends to the queue, and the outer loop delivers it
    // after the current signal, so onSignal is never re-entered.
    if (m_isDelivering) return;
    m_isDelivering = true;
    while (!m_outbox.empty()) {
        const ActivitySignal signal = std::move(m_outbox.front());
        m_outbox.pop_front();
        if (onSignal) onSignal(signal);
    }
    m_isDelivering = false;
}

}  // namespace zoriva
