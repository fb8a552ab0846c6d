/*
 * Serves the desktop's pointer location and front window frame from the X11 desk queries. Their
 * pixel values are converted into desk points with the scale m_pixelsPerPoint gives at each call,
 * and any failed step yields no value.
 */
#include "zoriva/control/X11Desktop.hpp"

#include "zoriva/control/X11Desk.hpp"

namespace zoriva {

std::optional<Point> X11Desktop::pointerLocation() {
    const auto pointer = x11desk::queryPointer(m_connection);
    if (!pointer)
        return std::nullopt;
    return x11desk::inDeskPoints(pointer->location, m_pixelsPerPoint());
}

std::optional<Rect> X11Desktop::frontWindowFrame() {
    const auto facts = x11desk::readFrontWindow(m_connection);
    if (!facts)
        return std::nullopt;
    const auto frame = zoriva::frontWindowFrame(*facts);
    if (!frame)
        return std::nullopt;
    return x11desk::inDeskPoints(*frame, m_pixelsPerPoint());
}

}  // namespace zoriva
