// An activity environment on a ManualScheduler's virtual time: the pointer,
// the button, the last key down and the front window are what the test sets,
// and input reaches the monitor when the test delivers it. With
// `Timing::scheduled`, as on the platform, installing also starts a tick
// every 0.1 s and a cursor flush falls due when asked for; with
// `Timing::delivered` nothing arrives but what the test delivers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "zoriva/control/ActivityEnvironment.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"

namespace zoriva::testing {

class FakeActivityEnvironment final : public ActivityEnvironment {
public:
    enum class Timing : std::uint8_t { scheduled, delivered };

    explicit FakeActivityEnvironment(ManualScheduler& scheduler, Timing timing = Timing::scheduled)
        : m_scheduler(scheduler), m_timing(timing) {}

    std::optional<Point> pointer = Point{10, 10};
    bool buttonPressed = false;
    std::optional<double> lastKeyDown;  // in the scheduler's time; none: never
    FrontWindowObservation front = observation::Window{Rect{100, 100, 800, 600}};
    int installs = 0;

    void install(Sink sink) override {
        uninstall();
        ++installs;
        m_sink = std::move(sink);
        if (m_timing == Timing::scheduled) m_tick = m_scheduler.repeat(0.1, [this] { deliver(ActivityInput::tick); });
    }
    void uninstall() override {
        if (m_tick) m_scheduler.cancel(*m_tick);
        if (m_flush) m_scheduler.cancel(*m_flush);
        m_tick.reset();
        m_flush.reset();
        m_sink = nullptr;
    }
    FrontWindowObservation frontWindow() override { return front; }
    void scheduleCursorFlush(double delay) override {
        if (m_timing == Timing::delivered || !m_sink || m_flush) return;
        m_flush = m_scheduler.after(std::max(delay, 0.0), [this] {
            m_flush.reset();
            deliver(ActivityInput::cursorFlush);
        });
    }
    std::optional<Point> pointerLocation() override { return pointer; }
    bool isMouseButtonPressed() override { return buttonPressed; }
    double secondsSinceLastKeyDown() override {
        return lastKeyDown ? now() - *lastKeyDown : std::numeric_limits<double>::infinity();
    }
    double now() override { return m_scheduler.now(); }

    bool isInstalled() const { return bool(m_sink); }
    void deliver(ActivityInput input) {
        if (m_sink) m_sink(input);
    }

private:
    ManualScheduler& m_scheduler;
    Timing m_timing;
    Sink m_sink;
    std::optional<Scheduler::TimerID> m_tick;
    std::optional<Scheduler::TimerID> m_flush;
};

}  // namespace zoriva::testing
