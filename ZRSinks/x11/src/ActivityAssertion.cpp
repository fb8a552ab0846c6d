/*
 * Keeps one process-wide SessionHold counted by all ActivityAssertions: the first begin takes a
 * screen saver suspension and a logind idle lock, and the last end drops both. An assertion counts
 * once until its own end. Each kind of failure is logged once per process.
 */
#include "zoriva/sinks/ActivityAssertion.hpp"

#include <memory>

#include "LogindIdleInhibitor.hpp"
#include "ScreenSaverSuspension.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

// What the process holds for all its assertions.
struct SessionHold {
    int assertions = 0;
    std::unique_ptr<ScreenSaverSuspension> screenSaver;
    std::unique_ptr<LogindIdleInhibitor> idleLock;
    bool saidScreenSaver = false;
    bool saidIdleLock = false;
};

SessionHold& sessionHold() {
    static SessionHold hold;
    return hold;
}

// Each hold is tried even when the other fails; `why` is shared, and each message reads what the
// call just before it wrote there.
void take(SessionHold& hold, std::string_view reason, std::string_view logCategory) {
    std::string why;
    hold.screenSaver = ScreenSaverSuspension::begin(why);
    if (!hold.screenSaver && !std::exchange(hold.saidScreenSaver, true)) {
        ZRLog::logger(logCategory)->info("The screen saver is not held off while {}: {}", reason, why);
    }
    hold.idleLock = LogindIdleInhibitor::take(reason, why);
    if (!hold.idleLock && !std::exchange(hold.saidIdleLock, true)) {
        ZRLog::logger(logCategory)->info("Idle is not inhibited through logind while {}: {}", reason, why);
    }
}

}  // namespace

ActivityAssertion::ActivityAssertion(std::string_view logCategory) : m_logCategory(logCategory) {}

ActivityAssertion::~ActivityAssertion() { end(); }

void ActivityAssertion::begin(std::string_view reason) {
    if (m_token) return;
    m_token = std::string(reason);
    SessionHold& hold = sessionHold();
    // Post-increment: only the step from zero takes the holds; a second assertion finds 1 and just
    // raises the count to 2.
    if (hold.assertions++ == 0) take(hold, reason, m_logCategory);
}

void ActivityAssertion::end() {
    if (!m_token) return;
    m_token.reset();
    SessionHold& hold = sessionHold();
    // From 2 to 1 both holds stay; only the last end resets them.
    if (--hold.assertions > 0) return;
    hold.screenSaver.reset();
    hold.idleLock.reset();
}

bool ActivityAssertion::isScreenSaverSuspended() { return sessionHold().screenSaver != nullptr; }

bool ActivityAssertion::isIdleInhibited() { return sessionHold().idleLock != nullptr; }

}  // namespace zoriva
