#include "zoriva/x11/testing/ChildProcess.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zoriva::x11::testing {

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> made;
    for (std::string& text : texts) made.push_back(text.data());
    made.push_back(nullptr);
    return made;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void becomeChild(pid_t parent, pid_t group, int output, int keep, char* const* argv,
                              char* const* envp) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (group >= 0 && setpgid(0, group) != 0) _exit(127);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    if (keep == 3) {
        fcntl(keep, F_SETFD, 0);
    } else if (keep >= 0) {
        dup2(keep, 3);
    }
    execvpe(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    std::vector<std::string> arguments = launch.arguments;
    std::vector<std::string> environment;
    const auto isReplaced = [&launch](std::string_view name) {
        const auto named = [name](const std::string& given) {
            return given.size() > name.size() && given.starts_with(name) && given[name.size()] == '=';
        };
        return std::find(launch.unset.begin(), launch.unset.end(), name) != launch.unset.end() ||
               std::any_of(launch.environment.begin(), launch.environment.end(), named);
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!isReplaced(text.substr(0, text.find('=')))) environment.emplace_back(text);
    }
    environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);

    const std::string outputPath = launch.outputFile.empty() ? "/dev/null" : launch.outputFile;
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0) throw std::runtime_error("Cannot open " + outputPath + ": " + std::strerror(errno));

    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) becomeChild(parent, launch.processGroup, output, launch.keepDescriptor, argv.data(), envp.data());
    const int forkError = errno;
    close(output);
    if (m_pid < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(forkError));
    m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
}

ChildProcess::~ChildProcess() {
    terminate();
    if (m_pidfd >= 0) close(m_pidfd);
}

bool ChildProcess::isRunning() { return !waitExit(std::chrono::milliseconds(0)); }

void ChildProcess::terminate(std::chrono::milliseconds grace) {
    if (m_reaped) return;
    kill(m_pid, SIGTERM);
    if (waitExit(grace)) return;
    kill(m_pid, SIGKILL);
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
    const pid_t done = waitpid(m_pid, &status, m_pidfd >= 0 ? 0 : WNOHANG);
    m_reaped = done == m_pid || (done < 0 && errno == ECHILD);
    return m_reaped;
}

}  // namespace zoriva::x11::testing
