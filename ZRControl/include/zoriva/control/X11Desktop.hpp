// The desktop the Stage engine asks, on the main thread's X connection.
#pragma once

#include "zoriva/control/Desktop.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11Desktop final : public Desktop {
public:
    // The connection must outlive the desktop.
    explicit X11Desktop(x11::X11Connection& connection) : m_connection(connection) {}

    std::optional<Point> pointerLocation() override;
    std::optional<Rect> frontWindowFrame() override;

private:
    x11::X11Connection& m_connection;
};

}  // namespace zoriva
