/*
 * Suspends the X screen saver on a connection opened just for this, after checking that
 * MIT-SCREEN-SAVER is present at version 1.1 or later. The connection then lives in the object;
 * the destructor lifts the suspension and flushes so the request is sent before the connection
 * goes.
 */
#include "ScreenSaverSuspension.hpp"

#include <xcb/screensaver.h>

#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

std::unique_ptr<ScreenSaverSuspension> ScreenSaverSuspension::begin(std::string& error) {
    auto opened = x11::X11Connection::open();
    if (!opened.connection) {
        error = opened.error;
        return nullptr;
    }
    xcb_connection_t* c = opened.connection->xcb();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (extension == nullptr || !extension->present) {
        error = "the X server lacks MIT-SCREEN-SAVER";
        return nullptr;
    }
    const auto version = x11::reply(c, "ScreenSaverQueryVersion", xcb_screensaver_query_version(c, 1, 1),
                                    xcb_screensaver_query_version_reply);
    // A server at 1.0 is refused; one at 2.0 passes on the major version alone, whatever its
    // minor.
    if (!version || version->server_major_version < 1 ||
        (version->server_major_version == 1 && version->server_minor_version < 1)) {
        error = "the X server's MIT-SCREEN-SAVER is older than 1.1";
        return nullptr;
    }
    if (const auto refused = x11::check(c, "ScreenSaverSuspend", xcb_screensaver_suspend_checked(c, 1))) {
        error = refused->describe();
        return nullptr;
    }
    return std::unique_ptr<ScreenSaverSuspension>(new ScreenSaverSuspension(std::move(opened.connection)));
}

ScreenSaverSuspension::ScreenSaverSuspension(std::unique_ptr<x11::X11Connection> connection)
    : m_connection(std::move(connection)) {}

ScreenSaverSuspension::~ScreenSaverSuspension() {
    xcb_screensaver_suspend(m_connection->xcb(), 0);
    m_connection->flush();
}

}  // namespace zoriva
