// The display notices of a GNOME Wayland session: mutter's MonitorsChanged
// signal stands for the reconfiguration callback. Mutter has no separate
// screen-parameter notice (a change of scale or primary is a MonitorsChanged
// too); wake notices come from the login manager, wired by the application.
#pragma once

#include <map>
#include <memory>

#include <QDBusConnection>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/topology/DisplayNotifications.hpp"
#include "zoriva/wayland/BusSignalWatch.hpp"

namespace zoriva {

class DisplayConfigNotifications final : public DisplayNotifications {
public:
    // Signals arrive through the Qt loop of the thread that registers;
    // `mainLoop` receives the hops of TopologyService::reconfigurationCallback
    // and must outlive this object.
    DisplayConfigNotifications(QDBusConnection bus, Scheduler& mainLoop);

    // Returns -1 when the bus refuses the signal's match rule.
    std::int32_t registerReconfigurationCallback(Token token) override;
    void unregisterReconfigurationCallback(Token token) override;
    void addObservers(Token) override {}
    void removeObservers(Token) override {}

private:
    QDBusConnection m_bus;
    Scheduler& m_mainLoop;
    std::map<Token, std::unique_ptr<wayland::BusSignalWatch>> m_watches;
};

}  // namespace zoriva
