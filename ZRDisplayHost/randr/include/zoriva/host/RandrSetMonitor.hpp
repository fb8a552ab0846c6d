// RRSetMonitor for a monitor without outputs. libxcb's own
// xcb_randr_set_monitor_checked closes the connection on these machines
// (XCB_CONN_CLOSED_REQ_LEN_EXCEED), so the request is sent as its bytes.
#pragma once

#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace zoriva::host {

// `info.nOutput` must be 0. Check the cookie with xcb_request_check.
xcb_void_cookie_t sendSetMonitor(xcb_connection_t* connection, xcb_window_t root, xcb_randr_monitor_info_t info);

}  // namespace zoriva::host
