#include "WakeNotifications.hpp"

#include "zoriva/topology/TopologyService.hpp"

namespace zoriva {

void WakeNotifications::addObservers(Token token) {
    m_platform.addObservers(token);
    m_observers.insert(token);
}

void WakeNotifications::removeObservers(Token token) {
    m_observers.erase(token);
    m_platform.removeObservers(token);
}

void WakeNotifications::systemDidWake() const {
    // A copy: a service may stop observing while it handles the wake.
    const std::set<Token> observers = m_observers;
    for (const Token token : observers) TopologyService::didWake(token);
}

}  // namespace zoriva
