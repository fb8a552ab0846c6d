// Where the activity monitor's observations come from: the system's event
// monitors and timers in production, a fake in tests. Everything runs on the
// main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "zoriva/control/ActivityReducer.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class ActivityInput : std::uint8_t {
    mouseMoved,
    mouseDragged,
    mouseDown,
    mouseUp,
    scrolled,
    tick,          // every 0.1 s
    cursorFlush,   // a scheduled flush fell due
    frontChanged,  // the active application or workspace changed
};

template <>
struct RawValues<ActivityInput> {
    static constexpr std::array<std::string_view, 8> texts{
        "mouseMoved", "mouseDragged", "mouseDown", "mouseUp", "scrolled", "tick", "cursorFlush", "frontChanged"};
};

class ActivityEnvironment {
public:
    using Sink = std::function<void(ActivityInput)>;

    virtual ~ActivityEnvironment() = default;

    // Starts delivering inputs to `sink`, replacing any earlier one.
    virtual void install(Sink sink) = 0;
    virtual void uninstall() = 0;
    virtual FrontWindowObservation frontWindow() = 0;
    // Delivers one cursorFlush after `delay` seconds; ignored without a sink
    // or while a flush is already scheduled.
    virtual void scheduleCursorFlush(double delay) = 0;

    // The pointer in desk points right now; none when it cannot be read.
    virtual std::optional<Point> pointerLocation() = 0;
    virtual bool isMouseButtonPressed() = 0;
    // Since the last key-down anywhere on the system; infinite when unknown.
    virtual double secondsSinceLastKeyDown() = 0;
    // Media-clock seconds.
    virtual double now() = 0;
};

}  // namespace zoriva
