// The desktop's scale on an X display (DesktopScale), read at construction
// and again whenever RESOURCE_MANAGER on the root window, the XSETTINGS
// manager of the screen (announced by its MANAGER message, gone with its
// window) or its _XSETTINGS_SETTINGS change. A property that cannot be read
// is logged (category "topology") and counts as absent. Main thread; the
// connection and router must outlive it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

#include "zoriva/topology/DesktopScale.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11DesktopScale {
public:
    X11DesktopScale(x11::X11Connection& connection, x11::EventRouter& router);
    X11DesktopScale(const X11DesktopScale&) = delete;
    X11DesktopScale& operator=(const X11DesktopScale&) = delete;

    // Pixels per point, 1 when the desktop says nothing.
    double pixelsPerPoint() const { return m_scale; }
    // Called after the scale changed.
    std::function<void()> onChange;

private:
    void refresh();
    void findSettingsOwner();
    std::optional<double> readResourceDpi();
    XSettingsScale readSettings();
    void eventArrived(const xcb_generic_event_t& event);

    x11::X11Connection& m_connection;
    std::vector<x11::EventRouter::Subscription> m_subscriptions;
    xcb_atom_t m_resources = XCB_ATOM_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;  // _XSETTINGS_S<screen>
    xcb_atom_t m_settingsProperty = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    double m_scale = 1;
};

}  // namespace zoriva
