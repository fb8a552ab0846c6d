/*
 * Checks which default hotkeys could be taken by building a throwaway event router, X11 hotkey
 * system and hotkey center on the given connection. Every default binding is registered, and the
 * center's conflicts become one status per binding. Everything registered is then unregistered and
 * the connection synced before the statuses are returned.
 */
#include "zoriva/control/X11HotkeyProbe.hpp"

#include "zoriva/control/HotkeyCenter.hpp"
#include "zoriva/control/X11HotkeySystem.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/x11/EventRouter.hpp"

namespace zoriva {

std::vector<HotkeyStatus> probeDefaultHotkeys(x11::X11Connection& connection) {
    x11::EventRouter router(connection);
    X11HotkeySystem system(connection, router);
    // Nothing is pressed while probing, so no press is ever timed.
    const ManualScheduler clock;
    HotkeyPressLog pressLog;
    HotkeyCenter center(system, clock, pressLog);
    const auto& bindings = HotkeyCenter::defaultBindings();
    center.registerBindings(bindings);
    auto statuses = hotkeyStatuses(bindings, center.conflicts());
    center.unregisterAll();
    (void)connection.sync();
    return statuses;
}

}  // namespace zoriva
