// Keeps the session from idling into sleep while an output runs. This build
// has no session inhibit facility to talk to (no D-Bus library), so holding
// the assertion only records it and says once per process that idle sleep is
// not held off.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zoriva {

class ActivityAssertion {
public:
    // `logCategory`: the ZRLog category of the sink that owns it.
    explicit ActivityAssertion(std::string_view logCategory);
    ~ActivityAssertion();
    ActivityAssertion(const ActivityAssertion&) = delete;
    ActivityAssertion& operator=(const ActivityAssertion&) = delete;

    // Nothing when already held.
    void begin(std::string_view reason);
    void end();
    bool isHeld() const { return m_token.has_value(); }
    // The reason given to the held assertion, if any.
    const std::optional<std::string>& token() const { return m_token; }

private:
    std::string m_logCategory;
    std::optional<std::string> m_token;
};

}  // namespace zoriva
