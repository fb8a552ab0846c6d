// The name and maximum frame rate of each screen, by display number (the
// RandR output id): the EDID's monitor name, else the connector name, and the
// mode's refresh rounded. Callable from any thread: xcb connections are
// thread-safe, so a read needs no hop to the main thread; when RandR cannot
// be read the facts of the latest successful read answer instead.
#pragma once

#include <cstdint>
#include <map>

#include "zoriva/topology/ScreenFact.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

struct ScreenFacts {
    using Facts = std::map<std::uint32_t, ScreenFact>;

    static Facts current(x11::X11Connection& connection);
    // The latest successful read in this process; empty before the first.
    static Facts lastSeen();
    // Records a read made elsewhere (DisplayProbe reads both at once).
    static void remember(Facts facts);
};

}  // namespace zoriva
