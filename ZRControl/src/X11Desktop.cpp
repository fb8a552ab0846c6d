#include "zoriva/control/X11Desktop.hpp"

#include "zoriva/control/X11Desk.hpp"

namespace zoriva {

std::optional<Point> X11Desktop::pointerLocation() {
    const auto pointer = x11desk::queryPointer(m_connection);
    if (!pointer)
        return std::nullopt;
    return pointer->location;
}

std::optional<Rect> X11Desktop::frontWindowFrame() {
    const auto facts = x11desk::readFrontWindow(m_connection);
    if (!facts)
        return std::nullopt;
    return zoriva::frontWindowFrame(*facts);
}

}  // namespace zoriva
