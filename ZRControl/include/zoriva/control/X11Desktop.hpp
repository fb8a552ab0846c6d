// The desktop the Stage engine asks, on the main thread's X connection.
#pragma once

#include <functional>

#include "zoriva/control/Desktop.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11Desktop final : public Desktop {
public:
    // The connection must outlive the desktop; `pixelsPerPoint` gives the
    // desktop's scale, which turns root pixels into desk points.
    explicit X11Desktop(x11::X11Connection& connection,
                        std::function<double()> pixelsPerPoint = [] { return 1.0; })
        : m_connection(connection), m_pixelsPerPoint(std::move(pixelsPerPoint)) {}

    std::optional<Point> pointerLocation() override;
    std::optional<Rect> frontWindowFrame() override;

private:
    x11::X11Connection& m_connection;
    std::function<double()> m_pixelsPerPoint;
};

}  // namespace zoriva
