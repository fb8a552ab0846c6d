/*
 * Tracks how many pixels the desktop draws per point. The scale combines Xft.dpi from the root
 * window's RESOURCE_MANAGER property with the _XSETTINGS_SETTINGS property of the window that owns
 * this screen's XSETTINGS selection. Root property changes, MANAGER client messages announcing a
 * new selection owner, and the owner's property changes or destruction each re-read both sources.
 * onChange fires only when the combined scale differs.
 */
#include "zoriva/topology/X11DesktopScale.hpp"

#include <string>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/topology/DesktopScale.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// Far more than any resource database or settings list holds.
constexpr std::uint32_t propertyLongs = 1 << 18;

// Position of root among the setup's screens, or 0 if it is not listed. This number forms the
// selection name "_XSETTINGS_S<n>".
int screenIndex(xcb_connection_t* c, xcb_window_t root) {
    int index = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++index) {
        if (it.data->root == root) return index;
    }
    return 0;
}

}  // namespace

X11DesktopScale::X11DesktopScale(x11::X11Connection& connection, x11::EventRouter& router)
    : m_connection(connection) {
    x11::AtomCache& atoms = connection.atoms();
    const std::string selection = "_XSETTINGS_S" + std::to_string(screenIndex(connection.xcb(), connection.root()));
    m_resources = atoms["RESOURCE_MANAGER"];
    m_selection = atoms[selection];
    m_settingsProperty = atoms["_XSETTINGS_SETTINGS"];
    m_manager = atoms["MANAGER"];
    // StructureNotify on the root carries the MANAGER client messages. A failure is logged and
    // construction goes on.
    if (const auto error = connection.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        ZRLog::logger("topology")->error("Cannot watch the desktop's scale: {}", error->describe());
    }
    // The handler captures this, so the subscriptions are kept in m_subscriptions.
    const auto handler = [this](const xcb_generic_event_t& event) { eventArrived(event); };
    for (const std::uint8_t type : {XCB_PROPERTY_NOTIFY, XCB_CLIENT_MESSAGE, XCB_DESTROY_NOTIFY}) {
        m_subscriptions.push_back(router.subscribe(type, handler));
    }
    // Must come before readSettings, which reads from m_owner.
    findSettingsOwner();
    m_scale = desktopScale(readResourceDpi(), readSettings());
}

void X11DesktopScale::eventArrived(const xcb_generic_event_t& event) {
    // Masking clears the high bit set on events delivered by SendEvent, which is how MANAGER
    // messages arrive.
    switch (event.response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            const bool resources = notify.window == m_connection.root() && notify.atom == m_resources;
            const bool settings = notify.window == m_owner && m_owner != XCB_WINDOW_NONE &&
                                  notify.atom == m_settingsProperty;
            if (resources || settings) refresh();
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            // In a MANAGER message, data32[1] holds the selection atom.
            if (message.window == m_connection.root() && message.type == m_manager &&
                message.data.data32[1] == m_selection) {
                findSettingsOwner();
                refresh();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            // readSettings then returns empty settings, so only the resources decide the scale.
            if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == m_owner) {
                m_owner = XCB_WINDOW_NONE;
                refresh();
            }
            break;
    }
}

void X11DesktopScale::refresh() {
    const double scale = desktopScale(readResourceDpi(), readSettings());
    // Exact comparison: only a different scale logs and calls onChange.
    if (scale == m_scale) return;
    ZRLog::logger("topology")->info("The desktop draws {} pixels per point, no longer {}", scale, m_scale);
    m_scale = scale;
    if (onChange) onChange();
}

// Watching the owner's window tells when its settings change and when it goes.
void X11DesktopScale::findSettingsOwner() {
    xcb_connection_t* c = m_connection.xcb();
    const auto owner = x11::reply(c, "GetSelectionOwner", xcb_get_selection_owner(c, m_selection),
                                  xcb_get_selection_owner_reply);
    m_owner = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (m_owner == XCB_WINDOW_NONE) return;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Selecting events on the owner brings its PropertyNotify and DestroyNotify. If that fails,
    // the window is treated as absent.
    if (const auto error = x11::check(c, "ChangeWindowAttributes",
                                      xcb_change_window_attributes_checked(c, m_owner, XCB_CW_EVENT_MASK, &mask))) {
        m_owner = XCB_WINDOW_NONE;  // gone already
    }
}

std::optional<double> X11DesktopScale::readResourceDpi() {
    xcb_connection_t* c = m_connection.xcb();
    const auto property = x11::reply(
        c, "GetProperty", xcb_get_property(c, 0, m_connection.root(), m_resources, XCB_ATOM_STRING, 0, propertyLongs),
        xcb_get_property_reply);
    // A missing property, or one not made of bytes, counts as no Xft.dpi.
    if (!property || property->format != 8) return std::nullopt;
    return resourceDpi({static_cast<const char*>(xcb_get_property_value(property.get())),
                        std::size_t(xcb_get_property_value_length(property.get()))});
}

XSettingsScale X11DesktopScale::readSettings() {
    if (m_owner == XCB_WINDOW_NONE) return {};
    xcb_connection_t* c = m_connection.xcb();
    // XSETTINGS stores the property with its own atom as its type.
    const auto property = x11::reply(
        c, "GetProperty", xcb_get_property(c, 0, m_owner, m_settingsProperty, m_settingsProperty, 0, propertyLongs),
        xcb_get_property_reply);
    if (!property || property->format != 8) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(property.get()));
    XSettingsScale read = readXSettings({bytes, std::size_t(xcb_get_property_value_length(property.get()))});
    // A refused read is still returned as is after the log line.
    if (!read.refusal.empty()) ZRLog::logger("topology")->error("The desktop's XSETTINGS refused: {}", read.refusal);
    return read;
}

}  // namespace zoriva
