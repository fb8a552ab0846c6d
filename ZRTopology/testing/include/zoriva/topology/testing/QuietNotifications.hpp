// Display notifications that report nothing by themselves: they record what
// the service asked the platform for, and registering answers
// `registrationError`. A test raises a notice through TopologyService's
// static entry points with the recorded token.
#pragma once

#include <cstdint>
#include <vector>

#include "zoriva/topology/DisplayNotifications.hpp"

namespace zoriva::testing {

class QuietNotifications final : public DisplayNotifications {
public:
    std::int32_t registerReconfigurationCallback(Token token) override {
        registered.push_back(token);
        return registrationError;
    }
    void unregisterReconfigurationCallback(Token token) override { unregistered.push_back(token); }
    void addObservers(Token token) override { observed.push_back(token); }
    void removeObservers(Token token) override { unobserved.push_back(token); }

    std::int32_t registrationError = 0;
    std::vector<Token> registered, unregistered, observed, unobserved;
};

}  // namespace zoriva::testing
