// Atoms by name, interned once per connection. Confined to one thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include <xcb/xcb.h>

namespace zoriva::x11 {

class AtomCache {
public:
    explicit AtomCache(xcb_connection_t* connection) : m_connection(connection) {}

    // Interns all `names` in one round trip.
    void prefetch(std::initializer_list<std::string_view> names);
    // The atom of `name`, interned on first use; XCB_ATOM_NONE when the
    // server refused (the failure is not cached).
    xcb_atom_t operator[](std::string_view name);

private:
    xcb_connection_t* m_connection;
    std::unordered_map<std::string, xcb_atom_t> m_atoms;
};

}  // namespace zoriva::x11
