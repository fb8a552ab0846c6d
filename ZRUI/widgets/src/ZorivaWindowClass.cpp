#include "zoriva/widgets/ZorivaWindowClass.hpp"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>

namespace zoriva {

void markAsZoriva(QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // Instance and class, each ended by a NUL, as ICCCM lays WM_CLASS out.
    static constexpr char value[] = "zoriva\0zoriva";
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof value, value);
    xcb_flush(x11->connection());
}

}  // namespace zoriva
