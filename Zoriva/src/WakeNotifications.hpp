// The display notices of the session: the platform's own (RandR on X11),
// plus the login manager's wake, which the platform's notices do not carry.
// Each wake reaches every topology service observing through this object.
#pragma once

#include <set>

#include "zoriva/topology/DisplayNotifications.hpp"

namespace zoriva {

class WakeNotifications final : public DisplayNotifications {
public:
    // `platform` must outlive this object.
    explicit WakeNotifications(DisplayNotifications& platform) : m_platform(platform) {}

    std::int32_t registerReconfigurationCallback(Token token) override {
        return m_platform.registerReconfigurationCallback(token);
    }
    void unregisterReconfigurationCallback(Token token) override {
        m_platform.unregisterReconfigurationCallback(token);
    }
    void addObservers(Token token) override;
    void removeObservers(Token token) override;

    // The system woke from sleep. Main thread.
    void systemDidWake() const;

private:
    DisplayNotifications& m_platform;
    std::set<Token> m_observers;
};

}  // namespace zoriva
