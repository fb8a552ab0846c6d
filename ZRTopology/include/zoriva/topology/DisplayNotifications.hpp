// The platform's display notices as an observing TopologyService subscribes
// to them. The platform side reports each notice through TopologyService's
// static entry points with the token it was given, never with a pointer to
// the service, so a notice for a service that is gone finds nothing.
#pragma once

#include <cstdint>

namespace zoriva {

class DisplayNotifications {
public:
    using Token = std::uintptr_t;

    virtual ~DisplayNotifications() = default;

    // Display reconfiguration notices for `token`, reported through
    // TopologyService::reconfigurationCallback from any thread. Returns 0, or
    // the platform's error code when registering failed.
    virtual std::int32_t registerReconfigurationCallback(Token token) = 0;
    virtual void unregisterReconfigurationCallback(Token token) = 0;

    // Screen-parameter and wake notices for `token`, reported on the main
    // thread through TopologyService::screenParametersChanged and ::didWake.
    virtual void addObservers(Token token) = 0;
    virtual void removeObservers(Token token) = 0;
};

}  // namespace zoriva
