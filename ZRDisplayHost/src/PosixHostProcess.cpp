#include "zoriva/host/HostProcess.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <utility>

namespace zoriva::host {

namespace {

constexpr std::size_t lineLimit = 2047;  // bytes a line, as the protocol allows
constexpr std::size_t readSize = 4096;
// Without a pidfd the parent's exit shows only as re-parenting, checked this often.
constexpr int parentPollMilliseconds = 250;

}  // namespace

PosixHostProcess::PosixHostProcess() {
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

PosixHostProcess::~PosixHostProcess() {
    if (m_parentExit >= 0) close(m_parentExit);
}

bool PosixHostProcess::write(std::string_view line) {
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
    return std::fflush(stdout) == 0 && written;
}

// Cuts lines as fgets into a 2048-byte buffer would: a line longer than the
// limit comes back in pieces, and a last line without a newline still counts.
std::optional<std::string> PosixHostProcess::readLine() {
    for (;;) {
        const std::size_t newline = m_input.find('\n');
        if (newline != std::string::npos && newline < lineLimit) {
            std::string line = m_input.substr(0, newline);
            m_input.erase(0, newline + 1);
            return line;
        }
        if (m_input.size() >= lineLimit) {
            std::string piece = m_input.substr(0, lineLimit);
            m_input.erase(0, lineLimit);
            return piece;
        }
        if (!readMore()) {
            if (m_input.empty()) return std::nullopt;
            return std::exchange(m_input, {});
        }
    }
}

bool PosixHostProcess::readMore() {
    while (!m_inputEnded && !isParentGone()) {
        std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {m_parentExit, POLLIN, 0}}};
        const bool pollsParent = m_parent != 0 && m_parentExit < 0;
        if (::poll(watched.data(), m_parentExit >= 0 ? 2 : 1, pollsParent ? parentPollMilliseconds : -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (watched[1].revents != 0) return false;
        if (watched[0].revents == 0) continue;
        std::array<char, readSize> buffer;
        const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count > 0) {
            m_input.append(buffer.data(), std::size_t(count));
            return true;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        m_inputEnded = true;
    }
    return false;
}

bool PosixHostProcess::isParentGone() const {
    return m_parent != 0 && m_parentExit < 0 && getppid() != m_parent;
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

// An orphan is adopted by init or by a subreaper such as the user's service
// manager, so only the application's own id tells that it is still there.
bool PosixHostProcess::watchParent(std::int32_t application) {
    if (application < 2 || getppid() != application) return false;
    m_parent = application;
    m_parentExit = int(syscall(SYS_pidfd_open, application, 0));
    // The parent may have gone, and its id been reused, before the pidfd was opened.
    return getppid() == application;
}

void PosixHostProcess::exitNow(int status) { _exit(status); }

}  // namespace zoriva::host
