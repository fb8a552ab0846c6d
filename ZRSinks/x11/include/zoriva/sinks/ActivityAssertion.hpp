// Keeps the session from going idle while an output runs: a screen locker
// covers the whole X screen, the virtual display's region included, so
// viewers would see the lock screen. While any assertion in the process is
// held, the X screen saver is suspended (MIT-SCREEN-SAVER on $DISPLAY) and,
// where the system has logind, an idle inhibitor lock is held; both are
// released when the last assertion ends. A missing display, bus or logind is
// said once per process and otherwise ignored.
//
// Main thread only; the logind request needs a QCoreApplication.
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

    // What the process holds off right now, for all its assertions.
    static bool isScreenSaverSuspended();
    static bool isIdleInhibited();

private:
    std::string m_logCategory;
    std::optional<std::string> m_token;
};

}  // namespace zoriva
