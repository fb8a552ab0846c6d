// Turns SIGINT, SIGTERM and SIGHUP into a call on the Qt event loop. The
// handler only writes the signal's number into a pipe (the self-pipe trick):
// nothing else is safe inside a signal handler. The previous dispositions
// come back when this goes. One instance per process at a time.
#pragma once

#include <csignal>
#include <functional>
#include <memory>

#include "UniqueFd.hpp"

namespace zoriva {

class QtDescriptorWatch;

class TerminationSignals {
public:
    // Called on the event loop's thread with the signal's number. Needs a
    // QCoreApplication.
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

private:
    bool drain();

    std::function<void(int)> m_onSignal;
    UniqueFd m_read;
    UniqueFd m_write;
    struct sigaction m_previous[std::size(handled)]{};
    std::unique_ptr<QtDescriptorWatch> m_watch;
};

}  // namespace zoriva
