// Every other client held still while this lives: what it changes is seen by
// them in one step. The grab's round trip also means requests other clients
// sent before it are done and their events sent.
#pragma once

#include <cstdlib>

#include <xcb/xcb.h>

namespace zoriva::x11 {

class ServerGrab {
public:
    explicit ServerGrab(xcb_connection_t* connection) : m_connection(connection) {
        xcb_grab_server(connection);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~ServerGrab() {
        xcb_ungrab_server(m_connection);
        xcb_flush(m_connection);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    xcb_connection_t* m_connection;
};

}  // namespace zoriva::x11
