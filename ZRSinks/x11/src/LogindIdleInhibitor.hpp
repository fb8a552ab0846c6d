// An idle inhibitor lock from logind (what "idle", mode "block"), held for as
// long as it lives: logind drops the lock when the descriptor it handed out
// is closed, which the process's end does too.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zoriva {

class LogindIdleInhibitor {
public:
    // How long logind has to answer; the call waits on the main thread.
    static constexpr int answerMilliseconds = 250;

    // Asks logind on the system bus for the lock. None, with why in `error`,
    // when there is no bus, no logind or a refusal. Needs a QCoreApplication.
    static std::unique_ptr<LogindIdleInhibitor> take(std::string_view reason, std::string& error);
    ~LogindIdleInhibitor();
    LogindIdleInhibitor(const LogindIdleInhibitor&) = delete;
    LogindIdleInhibitor& operator=(const LogindIdleInhibitor&) = delete;

private:
    explicit LogindIdleInhibitor(int lock) : m_lock(lock) {}

    int m_lock;
};

}  // namespace zoriva
