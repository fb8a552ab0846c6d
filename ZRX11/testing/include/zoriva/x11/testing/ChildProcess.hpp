// A child process a test desk starts and must reap: there is no init on the
// test machines to collect orphans. The child gets SIGTERM when the thread
// that started it ends, so a crashed test leaves no server behind.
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
        std::vector<std::string> environment{};  // "NAME=value", replacing the parent's
        std::vector<std::string> unset{};        // names of the parent's variables the child goes without
        std::string outputFile{};                // standard output and error; /dev/null when empty
        int keepDescriptor = -1;                 // passed on to the child as descriptor 3
        // -1 keeps the parent's process group; 0 makes one led by the child;
        // a group id joins that group, so one signal reaches every member.
        pid_t processGroup = -1;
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
