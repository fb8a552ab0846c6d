/*
 * Turns mutter's monitors-changed signal on the D-Bus connection into topology reconfiguration
 * callbacks on the main loop, keeping one watch per token in m_watches until that token is
 * unregistered.
 */
#include "zoriva/topology/DisplayConfigNotifications.hpp"

#include "zoriva/topology/TopologyService.hpp"
#include "zoriva/wayland/MutterDisplayConfig.hpp"

namespace zoriva {

DisplayConfigNotifications::DisplayConfigNotifications(QDBusConnection bus, Scheduler& mainLoop)
    : m_bus(std::move(bus)), m_mainLoop(mainLoop) {}

std::int32_t DisplayConfigNotifications::registerReconfigurationCallback(Token token) {
    auto watch = wayland::MutterDisplayConfig(m_bus).watchMonitorsChanged(
        [this, token] { TopologyService::reconfigurationCallback(m_mainLoop, 0, 0, token); });
    // On failure nothing is stored and -1 is returned; registering a token again replaces its
    // earlier watch.
    if (!watch->isWatching()) return -1;
    m_watches[token] = std::move(watch);
    return 0;
}

void DisplayConfigNotifications::unregisterReconfigurationCallback(Token token) { m_watches.erase(token); }

}  // namespace zoriva
