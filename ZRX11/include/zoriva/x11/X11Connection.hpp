// One xcb connection to the X server with its default screen, the extensions
// probed once at connection time, and an atom cache. xcb itself is
// thread-safe; the atom cache and the root event mask belong to the thread
// that owns the connection (the main thread for the application's).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <xcb/xcb.h>

#include "zoriva/x11/AtomCache.hpp"
#include "zoriva/x11/X11Extensions.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva::x11 {

class X11Connection {
public:
    struct Opened;

    // Connects to `display` (empty: $DISPLAY) and probes the extensions,
    // logging the missing ones once. On failure `connection` is null and
    // `error` says why in one line.
    static Opened open(std::string_view display = {});

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return m_connection; }
    const xcb_screen_t& screen() const { return *m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    const X11Extensions& extensions() const { return m_extensions; }
    AtomCache& atoms() { return m_atoms; }
    // The display name as connected to (":3").
    const std::string& displayName() const { return m_displayName; }

    // True once the server went away or the stream broke; never false again.
    bool isBroken() const { return xcb_connection_has_error(m_connection) != 0; }
    int fileDescriptor() const { return xcb_get_file_descriptor(m_connection); }
    void flush() { xcb_flush(m_connection); }
    // One round trip: every request sent before it has been handled.
    std::optional<RequestError> sync();

    // Adds `mask` to the events this connection selects on the root window;
    // selections made here are only ever added, so users do not undo each
    // other's.
    std::optional<RequestError> selectRootEvents(std::uint32_t mask);

private:
    X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen, std::string displayName);

    xcb_connection_t* m_connection;
    const xcb_screen_t* m_screen;
    std::string m_displayName;
    X11Extensions m_extensions;
    AtomCache m_atoms;
    std::uint32_t m_rootEventMask = 0;
};

struct X11Connection::Opened {
    std::unique_ptr<X11Connection> connection{};
    std::string error{};
};

}  // namespace zoriva::x11
