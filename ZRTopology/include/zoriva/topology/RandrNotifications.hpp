// The display notices of X11: RandR screen, CRTC, output and output-property
// changes stand for the reconfiguration callback, and the root window's
// ConfigureNotify (the only notice of a monitor being added or deleted) for a
// screen-parameter change. Wake notices come from the login manager, wired
// by the application.
#pragma once

#include <map>
#include <vector>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/topology/DisplayNotifications.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class RandrNotifications final : public DisplayNotifications {
public:
    // All three must outlive this object; `mainLoop` receives the hops of
    // TopologyService::reconfigurationCallback.
    RandrNotifications(x11::X11Connection& connection, x11::EventRouter& router, Scheduler& mainLoop);

    // Returns the X error code when RRSelectInput is refused.
    std::int32_t registerReconfigurationCallback(Token token) override;
    void unregisterReconfigurationCallback(Token token) override;
    void addObservers(Token token) override;
    void removeObservers(Token token) override;
    // A change of the desktop's scale, which moves every display's points.
    void desktopScaleChanged();

private:
    x11::X11Connection& m_connection;
    x11::EventRouter& m_router;
    Scheduler& m_mainLoop;
    std::map<Token, std::vector<x11::EventRouter::Subscription>> m_reconfiguration;
    std::map<Token, x11::EventRouter::Subscription> m_observers;
};

}  // namespace zoriva
