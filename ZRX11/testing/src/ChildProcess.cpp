/*
 * Starts a program through spawnChild with its standard output and errors going to one file, then
 * follows it through a pidfd when the kernel gives one. terminate sends SIGTERM, waits up to the
 * grace period, then sends SIGKILL and waits without limit. waitExit reaps the child and sets
 * m_reaped, so every later call returns at once. The destructor terminates the child before it
 * closes the pidfd.
 */
#include "zoriva/x11/testing/ChildProcess.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zoriva/foundation/ChildSpawn.hpp"

namespace zoriva::x11::testing {

ChildProcess::ChildProcess(const Launch& launch) {
    const std::string outputPath = launch.outputFile.empty() ? "/dev/null" : launch.outputFile;
    // O_TRUNC gives each launch an empty output file, and without a file the output goes to
    // /dev/null.
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0) throw std::runtime_error("Cannot open " + outputPath + ": " + std::strerror(errno));
    const SpawnedChild child = spawnChild({.arguments = launch.arguments,
                                           .environment = environmentWith(launch.environment, launch.unset),
                                           .output = output,
                                           .errors = output,
                                           .keepDescriptor = launch.keepDescriptor,
                                           .processGroup = launch.processGroup,
                                           .endsWithStarter = true});
    // Once spawnChild has returned, the parent has no more use for this descriptor.
    close(output);
    if (child.pid < 0) {
        const std::string program = launch.arguments.empty() ? "nothing" : launch.arguments.front();
        throw std::runtime_error("Cannot start " + program + ": " + std::strerror(child.error));
    }
    m_pid = child.pid;
    // This is -1 when pidfd_open fails; waitExit then calls waitpid with WNOHANG and does not
    // poll.
    m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
}

ChildProcess::~ChildProcess() {
    terminate();
    if (m_pidfd >= 0) close(m_pidfd);
}

// A zero timeout makes poll return at once, so this reports the child's state without blocking.
bool ChildProcess::isRunning() { return !waitExit(std::chrono::milliseconds(0)); }

void ChildProcess::terminate(std::chrono::milliseconds grace) {
    if (m_reaped) return;
    kill(m_pid, SIGTERM);
    if (waitExit(grace)) return;
    kill(m_pid, SIGKILL);
    // A timeout of -1 makes poll wait without limit.
    waitExit(std::chrono::milliseconds(-1));
}

bool ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    if (m_reaped) return true;
    if (m_pidfd >= 0) {
        pollfd watch{.fd = m_pidfd, .events = POLLIN, .revents = 0};
        const int ready = poll(&watch, 1, static_cast<int>(timeout.count()));
        if (ready == 0) return false;
    }
    int status = 0;
    // With a pidfd, poll has already reported the exit, so a blocking waitpid returns at once;
    // with WNOHANG, waitpid returns 0 while the child runs.
    const pid_t done = waitpid(m_pid, &status, m_pidfd >= 0 ? 0 : WNOHANG);
    // ECHILD means nothing is left to reap, so it counts as reaped.
    m_reaped = done == m_pid || (done < 0 && errno == ECHILD);
    return m_reaped;
}

}  // namespace zoriva::x11::testing
