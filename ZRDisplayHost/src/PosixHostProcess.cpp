#include "zoriva/host/HostProcess.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace zoriva::host {

namespace {

constexpr std::size_t lineCapacity = 2048;  // 2047 bytes and the terminator
constexpr int parentPollMilliseconds = 250;

// Exits once `parent` has exited. A pidfd becomes readable when the process
// ends; where pidfds are missing, the fallback notices the re-parenting.
void watch(pid_t parent) {
    const int descriptor = int(syscall(SYS_pidfd_open, parent, 0));
    if (descriptor < 0) {
        while (getppid() == parent) ::poll(nullptr, 0, parentPollMilliseconds);
        _exit(0);
    }
    // The parent may have gone between reading its id and opening the pidfd.
    if (getppid() != parent) _exit(0);
    pollfd ended{descriptor, POLLIN, 0};
    while (::poll(&ended, 1, -1) <= 0) {
    }
    _exit(0);
}

}  // namespace

PosixHostProcess::PosixHostProcess() {
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

bool PosixHostProcess::write(std::string_view line) {
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
    return std::fflush(stdout) == 0 && written;
}

std::optional<std::string> PosixHostProcess::readLine() {
    char buffer[lineCapacity];
    if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return std::nullopt;
    std::string line(buffer, std::strlen(buffer));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

double PosixHostProcess::milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void PosixHostProcess::sleep(double milliseconds) {
    const double seconds = std::max(milliseconds, 0.0) / 1e3;
    timespec wait{time_t(seconds), long(std::fmod(seconds, 1.0) * 1e9)};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

bool PosixHostProcess::watchParent() {
    const pid_t parent = getppid();
    if (parent < 2) return false;
    std::thread(watch, parent).detach();
    return true;
}

void PosixHostProcess::exitNow(int status) { _exit(status); }

}  // namespace zoriva::host
