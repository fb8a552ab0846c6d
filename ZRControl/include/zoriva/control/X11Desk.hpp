// What the X server says about the pointer and the active window right now,
// read on the main thread's connection; one or a few round trips each. Root
// window coordinates are pixels; `inDeskPoints` divides them by the
// desktop's pixels per point.
#pragma once

#include <optional>

#include "zoriva/control/FrontWindowFacts.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva::x11desk {

struct PointerState {
    Point location{};
    bool isButtonPressed = false;  // the left, middle or right button
};

// None when the server does not answer.
std::optional<PointerState> queryPointer(x11::X11Connection& connection);

// The active window as the window manager names it in _NET_ACTIVE_WINDOW.
// None without an EWMH window manager (its _NET_SUPPORTING_WM_CHECK window
// must name itself, so a stale value left by a window manager that went away
// is not believed), without an active window, or when the window went away
// while it was read.
std::optional<FrontWindowFacts> readFrontWindow(x11::X11Connection& connection);

inline Point inDeskPoints(Point pixels, double pixelsPerPoint) {
    return {pixels.x / pixelsPerPoint, pixels.y / pixelsPerPoint};
}
inline Rect inDeskPoints(const Rect& pixels, double pixelsPerPoint) {
    return {pixels.x / pixelsPerPoint, pixels.y / pixelsPerPoint, pixels.width / pixelsPerPoint,
            pixels.height / pixelsPerPoint};
}

}  // namespace zoriva::x11desk
