/*
 * Opens the X display, picks the screen that xcb reports for it, and on construction probes
 * extensions and sets up an atom cache, logging any extension that is missing or too old. open
 * returns an error string instead of a connection on any failure, disconnecting first. The root
 * window's event mask is tracked locally, so selectRootEvents only ever adds bits and sends a
 * request only when the mask changes.
 */
#include "zoriva/x11/X11Connection.hpp"

#include <cstdlib>

#include <spdlog/fmt/fmt.h>

#include "ExtensionProbe.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva::x11 {

namespace {

std::string describeConnectError(int code) {
    switch (code) {
    case XCB_CONN_ERROR: return "the connection failed";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension is not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request was too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name could not be parsed";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the screen does not exist";
    // Codes without a named case are shown as a number.
    default: return fmt::format("error {}", code);
    }
}

const xcb_screen_t* screenNumber(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Counts number down while walking the roots: screen 2 on a display with three roots returns
    // the third root, and a number past the last root gives null.
    for (; screens.rem > 0; xcb_screen_next(&screens), --number) {
        if (number == 0) return screens.data;
    }
    return nullptr;
}

}  // namespace

X11Connection::Opened X11Connection::open(std::string_view display) {
    // An explicit name wins over DISPLAY; an unset DISPLAY becomes empty and is rejected below.
    const std::string name(display.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                                           : std::string(display));
    if (name.empty()) return {.error = "No X display: DISPLAY is not set"};
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(name.c_str(), &screen);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected.
    if (const int code = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {.error = fmt::format("Cannot open the X display {}: {}", name, describeConnectError(code))};
    }
    const xcb_screen_t* found = screenNumber(connection, screen);
    if (found == nullptr) {
        xcb_disconnect(connection);
        return {.error = fmt::format("Cannot open the X display {}: it has no screen {}", name, screen)};
    }
    // new rather than make_unique, because the constructor is reached only through open.
    std::unique_ptr<X11Connection> made(new X11Connection(connection, found, name));
    return {.connection = std::move(made)};
}

X11Connection::X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen,
                             std::string displayName)
    : m_connection(connection),
      m_screen(screen),
      m_displayName(std::move(displayName)),
      m_extensions(probeExtensions(connection)),
      m_atoms(connection) {
    // Extension probing has already blocked for its round trip by this point; missing extensions
    // are logged, and construction goes on.
    const std::vector<std::string> missing = m_extensions.missing();
    if (!missing.empty()) {
        ZRLog::logger("x11")->error("X extensions missing on {}: {}", m_displayName,
                                    fmt::join(missing, ", "));
    }
}

X11Connection::~X11Connection() { xcb_disconnect(m_connection); }

std::optional<RequestError> X11Connection::sync() { return x11::sync(m_connection); }

std::optional<RequestError> X11Connection::selectRootEvents(std::uint32_t mask) {
    // Bits are only ever added: selecting 0x1 and then 0x4 leaves 0x5 on the root.
    const std::uint32_t combined = m_rootEventMask | mask;
    if (combined == m_rootEventMask) return std::nullopt;
    const auto error = check(m_connection, "ChangeWindowAttributes",
                             xcb_change_window_attributes_checked(m_connection, root(),
                                                                  XCB_CW_EVENT_MASK, &combined));
    // The mask is recorded only once the server has accepted it, so a refused mask is requested
    // again next time.
    if (!error) m_rootEventMask = combined;
    return error;
}

}  // namespace zoriva::x11
