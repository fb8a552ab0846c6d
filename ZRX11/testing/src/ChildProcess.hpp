// A child process the desk starts and must reap: there is no init on the test
// machines to collect orphans. The child gets SIGTERM when the thread that
// started it ends, so a crashed test leaves no server behind.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zoriva::x11::testing {

class ChildProcess {
public:
    struct Launch {
        std::vector<std::string> arguments{};    // arguments[0] is looked up in PATH
        std::vector<std::string> environment{};  // "NAME=value", added to the parent's
        std::string outputFile{};                // standard output and error; /dev/null when empty
        int keepDescriptor = -1;                 // passed on to the child as descriptor 3
    };

    // Throws std::runtime_error when the process cannot be started.
    explicit ChildProcess(const Launch& launch);
    // Terminates and reaps the child.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // True while the child has not exited.
    bool isRunning();
    // SIGTERM, then SIGKILL after `grace`; reaps the child.
    void terminate(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    bool waitExit(std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    bool m_reaped = false;
};

}  // namespace zoriva::x11::testing
