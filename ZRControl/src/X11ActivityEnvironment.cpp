/*
 * Feeds an activity sink on X11 from four sources: raw input through a reader thread and the
 * RawInputPump, a repeating tick, root-window property changes that report a new front window, and
 * one-shot cursor flushes. install first tears down any earlier setup, then wires every source to
 * deliver. uninstall undoes them in an order that keeps the reader from pushing into a stopped
 * pump. The query methods read the pointer and front window over the connection and convert pixel
 * geometry to desk points using the supplied scale.
 */
#include "zoriva/control/X11ActivityEnvironment.hpp"

#include <unistd.h>

#include <algorithm>

#include "zoriva/control/X11Desk.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

// getpid is read once and passed to observeFrontWindow with every reading.
X11ActivityEnvironment::X11ActivityEnvironment(x11::X11Connection& connection,
                                               x11::EventRouter& router, Scheduler& scheduler,
                                               std::function<double()> pixelsPerPoint)
    : m_connection(connection),
      m_router(router),
      m_scheduler(scheduler),
      m_ownPid(std::uint32_t(getpid())),
      m_pixelsPerPoint(std::move(pixelsPerPoint)),
      m_pump(scheduler, [this] { return isMouseButtonPressed(); }) {}

X11ActivityEnvironment::~X11ActivityEnvironment() {
    uninstall();
}

// The pump starts before the reader exists, so early input is not dropped by an unstarted pump. If
// the reader fails, the tick and the front-window watch still run without raw input.
void X11ActivityEnvironment::install(Sink sink) {
    uninstall();
    m_sink = std::move(sink);
    m_pump.start([this](ActivityInput input) { deliver(input); });
    // This handler runs on the reader's thread, so pump.push is called from there rather than from
    // the scheduler.
    m_reader = X11ActivityReader::start(m_connection.displayName(),
                                        [&pump = m_pump](RawInput input) { pump.push(input); });
    if (!m_reader)
        ZRLog::logger("activity")->error("Could not install the mouse event monitors");
    m_tick = m_scheduler.repeat(tickInterval, [this] { deliver(ActivityInput::tick); });
    watchFrontWindow();
}

void X11ActivityEnvironment::uninstall() {
    // The reader pushes into the pump, so it stops first.
    m_reader.reset();
    m_pump.stop();
    m_properties.reset();
    if (m_tick)
        m_scheduler.cancel(*m_tick);
    if (m_flush)
        m_scheduler.cancel(*m_flush);
    m_tick.reset();
    m_flush.reset();
    m_sink = nullptr;
}

void X11ActivityEnvironment::watchFrontWindow() {
    // Property changes on the root report updates to its window-manager properties; if selecting
    // them fails, front changes are never reported.
    if (const auto error = m_connection.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        ZRLog::logger("activity")
            ->error("Could not watch the active window: {}", error->describe());
        return;
    }
    // Requests these names ahead of propertyChanged's atom lookups.
    m_connection.atoms().prefetch({"_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK",
                                   "_NET_CURRENT_DESKTOP", "_NET_WM_PID", "_NET_FRAME_EXTENTS"});
    m_properties = m_router.subscribe(
        XCB_PROPERTY_NOTIFY, [this](const xcb_generic_event_t& event) { propertyChanged(event); });
}

void X11ActivityEnvironment::propertyChanged(const xcb_generic_event_t& event) {
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    // Only root-window changes to the three listed atoms become frontChanged, and each
    // notification produces at most one delivery.
    if (notify.window != m_connection.root())
        return;
    x11::AtomCache& atoms = m_connection.atoms();
    // A window manager that restarts replaces its check window.
    for (const char* name :
         {"_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK", "_NET_CURRENT_DESKTOP"}) {
        if (notify.atom == atoms[name]) {
            deliver(ActivityInput::frontChanged);
            return;
        }
    }
}

FrontWindowObservation X11ActivityEnvironment::frontWindow() {
    FrontWindowObservation observation =
        observeFrontWindow(x11desk::readFrontWindow(m_connection), m_ownPid);
    // Only a window observation that has a rect is scaled; every other observation passes through
    // unchanged.
    if (auto* window = std::get_if<observation::Window>(&observation); window && window->rect)
        window->rect = x11desk::inDeskPoints(*window->rect, m_pixelsPerPoint());
    return observation;
}

void X11ActivityEnvironment::scheduleCursorFlush(double delay) {
    // At most one flush is pending: requests made while one waits are ignored, even with a shorter
    // delay, and none is scheduled while uninstalled. Negative delays are clamped to zero.
    if (!m_sink || m_flush)
        return;
    m_flush = m_scheduler.after(std::max(delay, 0.0), [this] {
        m_flush.reset();
        deliver(ActivityInput::cursorFlush);
    });
}

std::optional<Point> X11ActivityEnvironment::pointerLocation() {
    const auto pointer = x11desk::queryPointer(m_connection);
    if (!pointer)
        return std::nullopt;
    return x11desk::inDeskPoints(pointer->location, m_pixelsPerPoint());
}

// Each call queries the pointer over the connection; a failed query reads as not pressed.
bool X11ActivityEnvironment::isMouseButtonPressed() {
    const auto pointer = x11desk::queryPointer(m_connection);
    return pointer && pointer->isButtonPressed;
}

double X11ActivityEnvironment::secondsSinceLastKeyDown() {
    return m_pump.secondsSinceLastKeyDown();
}

double X11ActivityEnvironment::now() {
    return m_scheduler.now();
}

void X11ActivityEnvironment::deliver(ActivityInput input) {
    // The sink may uninstall, which drops it while it runs.
    const Sink sink = m_sink;
    if (sink)
        sink(input);
}

}  // namespace zoriva
