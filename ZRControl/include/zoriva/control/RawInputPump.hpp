// Carries raw input from the reader thread to the main thread as activity
// inputs. A flood of raw events costs the main thread little: the reader
// wakes it only when nothing of that kind is already waiting, and a pointer
// move that comes sooner than `motionInterval` after the last one waits for a
// timer rather than waking the main thread again. Every kind that arrived is
// delivered once per wake, in the order press, move, scroll, release.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "zoriva/control/ActivityEnvironment.hpp"
#include "zoriva/control/RawInputEvent.hpp"
#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

class RawInputPump {
public:
    using Sink = ActivityEnvironment::Sink;

    static constexpr double motionInterval = 1.0 / 60;

    // `isButtonPressed` tells a drag from a move. The scheduler must outlive the pump.
    RawInputPump(Scheduler& scheduler, std::function<bool()> isButtonPressed);
    ~RawInputPump();
    RawInputPump(const RawInputPump&) = delete;
    RawInputPump& operator=(const RawInputPump&) = delete;

    // Main thread. Input pushed while stopped is dropped.
    void start(Sink sink);
    void stop();
    // Seconds since the main thread received the last key press; infinite before the first.
    double secondsSinceLastKeyDown() const;

    // Any thread.
    void push(RawInput input);

private:
    struct Pending {
        bool press = false;
        bool motion = false;
        bool scroll = false;
        bool release = false;
        bool key = false;
        bool motionWaits = false;  // a move stays pending until it is due
    };

    struct Shared {
        std::mutex mutex;  // guards the members below
        bool isStarted = false;
        bool wakeIsPosted = false;
        Pending pending;
    };

    void drain();
    Pending take(bool withMotion);
    void deliver(ActivityInput input);
    bool motionIsDue() const;

    Scheduler& m_scheduler;
    std::function<bool()> m_isButtonPressed;
    Sink m_sink;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::optional<double> m_lastMotion;
    std::optional<double> m_lastKeyDown;
    std::optional<Scheduler::TimerID> m_motionTimer;
    // Posted wakes hold this weakly, so none reaches a dead pump.
    std::shared_ptr<RawInputPump*> m_self;
};

}  // namespace zoriva
