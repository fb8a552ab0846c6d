/*
 * Starts child programs with fork and execvpe and tells whether exec succeeded, builds child
 * environments from the parent's, and waits for children to end. spawnChild copies the arguments
 * and environment into strings and pointer arrays before forking, so the child only touches memory
 * it already has; a close-on-exec report pipe carries errno back when any setup step or exec
 * fails. Pipe owns a pair of close-on-exec descriptors whose ends can be closed or released.
 * awaitExit waits on a pidfd when one can be opened and otherwise checks once with WNOHANG.
 */
#include "zoriva/foundation/ChildSpawn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

extern char** environ;

namespace zoriva {

namespace {

// A string without '=' is its own name, since find returns npos and substr then takes it all.
std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// Pointers into `texts`, ended by nullptr as exec needs; they stay valid only while `texts` is
// neither resized nor destroyed.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Tells the parent why the child is not running the program, and ends it.
[[noreturn]] void refuse(int report) {
    // errno is read first because write may change it; exit code 127 is what a shell reports for a
    // command it could not run.
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void becomeChild(const SpawnRequest& request, pid_t parent, int report, char* const* argv,
                              char* const* envp) {
    // The death signal is set before the parent check: if the parent died in between, getppid no
    // longer equals the pid recorded before fork, and the child quits.
    if (request.endsWithStarter) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
    }
    // A processGroup of 0 makes the child lead a new group of its own pid; a negative one leaves
    // the group as inherited.
    if (request.processGroup >= 0 && setpgid(0, request.processGroup) != 0) refuse(report);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives both fork and exec, so it is emptied for the program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Without a given input, stdin is /dev/null, so the program never reads the parent's stdin.
    const int input = request.input >= 0 ? request.input : open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0) refuse(report);
    if (request.output >= 0 && dup2(request.output, STDOUT_FILENO) < 0) refuse(report);
    if (request.errors >= 0 && dup2(request.errors, STDERR_FILENO) < 0) refuse(report);
    // If the kept descriptor already is 3, only its close-on-exec flag is cleared, since dup2 onto
    // itself leaves that flag set; otherwise dup2 copies it to 3 without the flag.
    if (request.keepDescriptor == 3) {
        fcntl(3, F_SETFD, 0);
    } else if (request.keepDescriptor >= 0 && dup2(request.keepDescriptor, 3) < 0) {
        refuse(report);
    }
    // execvpe searches PATH and returns only on failure, so refuse follows unconditionally.
    execvpe(argv[0], argv, envp);
    refuse(report);
}

}  // namespace

Pipe::Pipe() {
    int ends[2];
    // Both ends are close-on-exec, so a child gets one only through the dup2 calls in becomeChild.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    m_read = ends[0];
    m_write = ends[1];
}

Pipe::~Pipe() {
    closeRead();
    closeWrite();
}

void Pipe::closeRead() {
    if (m_read >= 0) close(m_read);
    m_read = -1;
}

void Pipe::closeWrite() {
    if (m_write >= 0) close(m_write);
    m_write = -1;
}

// Hands the descriptor to the caller, who must close it; the destructor then leaves it alone.
int Pipe::releaseRead() { return std::exchange(m_read, -1); }

int Pipe::releaseWrite() { return std::exchange(m_write, -1); }

std::vector<std::string> environmentWith(const std::vector<std::string>& variables,
                                         const std::vector<std::string>& unset) {
    std::vector<std::string> entries;
    // A parent variable is dropped when an entry in `variables` has the same name or its name is
    // in `unset`; `variables` are appended after, in their given order. For example, with PATH=/x
    // in `variables`, the parent's PATH is dropped and PATH=/x ends the list.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& variable : variables) replaced = replaced || nameOf(variable) == nameOf(text);
        for (const std::string& name : unset) replaced = replaced || name == nameOf(text);
        if (!replaced) entries.push_back(text);
    }
    entries.insert(entries.end(), variables.begin(), variables.end());
    return entries;
}

// The child writes the exec's error into a pipe that a successful exec
// closes, so an empty read means the program runs.
SpawnedChild spawnChild(const SpawnRequest& request) {
    // An empty argument list has no program to run, so nothing is forked.
    if (request.arguments.empty()) return {.error = EINVAL};
    // Copies, because pointers needs mutable strings, and these copies stay alive until the call
    // returns.
    std::vector<std::string> arguments = request.arguments;
    std::vector<std::string> environment = request.environment;
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {.error = errno};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The child never returns from becomeChild.
    if (pid == 0) becomeChild(request, parent, report[1], argv.data(), envp.data());
    // Saved before close can change errno.
    const int forkError = errno;
    // The parent closes its write end so the read below sees end of file once the child's copy
    // closes at exec or exit.
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return {.error = forkError};
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // Any read that does not return a whole int, end of file included, means exec succeeded and
    // the child is running.
    if (got != ssize_t(sizeof error)) return {.pid = pid};
    // The child has already ended through _exit; waiting reaps it so no zombie stays.
    waitpid(pid, nullptr, 0);
    return {.error = error};
}

std::optional<int> awaitExit(pid_t pid, std::chrono::milliseconds patience) {
    // The pidfd turns readable when the child ends, so the wait is for that event.
    const int exited = int(syscall(SYS_pidfd_open, pid, 0));
    if (exited >= 0) {
        pollfd watch{exited, POLLIN, 0};
        // A negative patience makes poll wait forever; otherwise the milliseconds go to poll as
        // its timeout.
        const int ready = poll(&watch, 1, patience.count() < 0 ? -1 : int(patience.count()));
        close(exited);
        // A timeout or poll failure returns nullopt and leaves the child unreaped.
        if (ready <= 0) return std::nullopt;
    }
    int status = 0;
    // With a pidfd the child has ended, so the blocking waitpid returns at once; without one,
    // WNOHANG checks once without waiting.
    if (waitpid(pid, &status, exited >= 0 ? 0 : WNOHANG) != pid) return std::nullopt;
    // The raw wait status, to be read with the W* macros.
    return status;
}

}  // namespace zoriva
