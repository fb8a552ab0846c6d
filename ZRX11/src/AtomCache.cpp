/*
 * Maps atom names to atoms for one connection, asking the server about each name at most once
 * after it succeeds. prefetch sends every unknown name before reading any reply, so a batch costs
 * one round trip. operator[] answers from the map, or else pays a round trip for the single name.
 * Failed lookups are not stored, so a later call asks again.
 */
#include "zoriva/x11/AtomCache.hpp"

#include <vector>

#include "zoriva/x11/XReply.hpp"

namespace zoriva::x11 {

namespace {

xcb_intern_atom_cookie_t intern(xcb_connection_t* connection, std::string_view name) {
    // The only-if-exists flag is 0, so the server creates an atom that does not exist yet instead
    // of answering XCB_ATOM_NONE.
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

}  // namespace

void AtomCache::prefetch(std::initializer_list<std::string_view> names) {
    std::vector<std::pair<std::string_view, xcb_intern_atom_cookie_t>> pending;
    for (const std::string_view name : names) {
        if (!m_atoms.contains(std::string(name))) pending.emplace_back(name, intern(m_connection, name));
    }
    for (const auto& [name, cookie] : pending) {
        const auto answer = reply(m_connection, "InternAtom", cookie, xcb_intern_atom_reply);
        if (answer) m_atoms.emplace(std::string(name), answer->atom);
    }
}

xcb_atom_t AtomCache::operator[](std::string_view name) {
    if (const auto found = m_atoms.find(std::string(name)); found != m_atoms.end()) return found->second;
    const auto answer = reply(m_connection, "InternAtom", intern(m_connection, name), xcb_intern_atom_reply);
    // A failed intern returns XCB_ATOM_NONE and leaves the map unchanged, so the next call for the
    // same name retries.
    if (!answer) return XCB_ATOM_NONE;
    m_atoms.emplace(std::string(name), answer->atom);
    return answer->atom;
}

}  // namespace zoriva::x11
