// The activity environment on X11. Raw input is read off the main thread (an
// X11ActivityReader) and reaches the monitor through a RawInputPump; the
// pointer and the active window are read on the main thread's connection when
// the monitor asks; the root window's _NET_ACTIVE_WINDOW, its window manager
// check and its current desktop changing deliver `frontChanged`. Main thread
// only.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <optional>

#include "zoriva/control/ActivityEnvironment.hpp"
#include "zoriva/control/RawInputPump.hpp"
#include "zoriva/control/X11ActivityReader.hpp"
#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11ActivityEnvironment final : public ActivityEnvironment {
public:
    static constexpr double tickInterval = 0.1;

    // All three must outlive the environment; `pixelsPerPoint` gives the
    // desktop's scale, which turns root pixels into desk points.
    X11ActivityEnvironment(x11::X11Connection& connection, x11::EventRouter& router,
                           Scheduler& scheduler,
                           std::function<double()> pixelsPerPoint = [] { return 1.0; });
    ~X11ActivityEnvironment() override;
    X11ActivityEnvironment(const X11ActivityEnvironment&) = delete;
    X11ActivityEnvironment& operator=(const X11ActivityEnvironment&) = delete;

    void install(Sink sink) override;
    void uninstall() override;
    FrontWindowObservation frontWindow() override;
    void scheduleCursorFlush(double delay) override;
    std::optional<Point> pointerLocation() override;
    bool isMouseButtonPressed() override;
    double secondsSinceLastKeyDown() override;
    double now() override;

private:
    void deliver(ActivityInput input);
    void watchFrontWindow();
    void propertyChanged(const xcb_generic_event_t& event);

    x11::X11Connection& m_connection;
    x11::EventRouter& m_router;
    Scheduler& m_scheduler;
    const std::uint32_t m_ownPid;
    std::function<double()> m_pixelsPerPoint;
    Sink m_sink;
    RawInputPump m_pump;
    std::unique_ptr<X11ActivityReader> m_reader;
    std::optional<Scheduler::TimerID> m_tick;
    std::optional<Scheduler::TimerID> m_flush;
    x11::EventRouter::Subscription m_properties;
};

}  // namespace zoriva
