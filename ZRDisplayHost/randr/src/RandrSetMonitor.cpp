/*
 * Sends RRSetMonitor as hand-built bytes: a header, then one monitor info with no outputs.
 */
#include "zoriva/host/RandrSetMonitor.hpp"

#include <sys/uio.h>

#include <cstdint>

#include <xcb/xcbext.h>

namespace zoriva::host {

xcb_void_cookie_t sendSetMonitor(xcb_connection_t* connection, xcb_window_t root, xcb_randr_monitor_info_t info) {
    struct {
        std::uint8_t majorOpcode = 0;  // both filled in by xcb
        std::uint8_t minorOpcode = 0;
        std::uint16_t length = 0;
        xcb_window_t window = XCB_NONE;
    } header;
    header.window = root;
    // With no outputs, the info struct alone is the whole request body.
    info.nOutput = 0;
    // xcb_send_request needs two free iovec entries before those it is given, hence parts + 2.
    iovec parts[4] = {{}, {}, {&header, sizeof header}, {&info, sizeof info}};
    xcb_protocol_request_t request = {2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    return {xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &request)};
}

}  // namespace zoriva::host
