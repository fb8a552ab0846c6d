/*
 * Installs a handler for each signal in handled that writes the signal's number as one byte into a
 * non-blocking pipe. A descriptor watch on the read end calls drain on the event loop, and drain
 * passes each byte to onSignal. The global signalPipe lets the handler find the write end, and the
 * destructor restores the saved dispositions before clearing it.
 */
#include "TerminationSignals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "zoriva/foundation/QtDescriptorWatch.hpp"

namespace zoriva {

namespace {

// The pipe's write end, for the handler; -1 while no instance lives.
std::atomic<int> signalPipe{-1};

void writeSignalNumber(int signal) {
    // errno is restored because write may change it under the interrupted code.
    const int savedErrno = errno;
    const int descriptor = signalPipe.load();
    if (descriptor >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a wake-up; losing this byte loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(descriptor, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    int ends[2];
    // Non-blocking, so the handler never blocks on a full pipe and drain stops once the pipe is
    // empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
    m_read = UniqueFd(ends[0]);
    m_write = UniqueFd(ends[1]);
    // Stored before the handlers are installed, so a signal that arrives at once already finds the
    // pipe.
    signalPipe.store(m_write.get());
    m_watch = std::make_unique<QtDescriptorWatch>(m_read.get(), [this] { return drain(); });

    struct sigaction action {};
    action.sa_handler = &writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume rather than fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handled); ++i) sigaction(handled[i], &action, &m_previous[i]);
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < std::size(handled); ++i) sigaction(handled[i], &m_previous[i], nullptr);
    signalPipe.store(-1);
}

bool TerminationSignals::drain() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = ::read(m_read.get(), bytes, sizeof bytes);
        // Returns true only when the read failed with EAGAIN, meaning the pipe is emptied, or with
        // EINTR. End of file or any other error returns false.
        if (count <= 0) return count < 0 && (errno == EAGAIN || errno == EINTR);
        for (ssize_t i = 0; i < count; ++i) m_onSignal(bytes[i]);
    }
}

}  // namespace zoriva
