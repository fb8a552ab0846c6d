// What the display host needs from its own process: its output and input,
// a monotonic clock, its parent and a way to end at once. PosixHostProcess is
// the real one; tests use fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zoriva::host {

class HostProcess {
public:
    virtual ~HostProcess() = default;

    // Writes one whole line (newline included) and flushes it; false when
    // either fails.
    virtual bool write(std::string_view line) = 0;
    // The next input line without its newline, at most 2047 bytes (a longer
    // line comes back in pieces); none at end of input.
    virtual std::optional<std::string> readLine() = 0;
    // Milliseconds on a monotonic clock.
    virtual double milliseconds() = 0;
    virtual void sleep(double milliseconds) = 0;
    // Watches `application`, the process that started the host: once it has
    // exited, `readLine` reports the end of input, so the host ends through its
    // usual clean-up. False when the host's parent is not (or no longer) that
    // process.
    virtual bool watchParent(std::int32_t application) = 0;
    // Ends the process with `status` at once; may be called from any thread.
    [[noreturn]] virtual void exitNow(int status) = 0;
};

// Standard output (line-buffered), standard input, CLOCK_MONOTONIC. Making one
// ignores SIGPIPE for the process, so a closed output shows as a failed write.
class PosixHostProcess final : public HostProcess {
public:
    PosixHostProcess();
    ~PosixHostProcess() override;
    PosixHostProcess(const PosixHostProcess&) = delete;
    PosixHostProcess& operator=(const PosixHostProcess&) = delete;

    bool write(std::string_view line) override;
    std::optional<std::string> readLine() override;
    double milliseconds() override;
    void sleep(double milliseconds) override;
    bool watchParent(std::int32_t application) override;
    [[noreturn]] void exitNow(int status) override;

private:
    // Waits for more input; false at its end, on a read error, or once the
    // watched parent has exited.
    bool readMore();
    bool isParentGone() const;

    std::string m_input;  // read and not yet returned
    bool m_inputEnded = false;
    std::int32_t m_parent = 0;  // 0 while no parent is watched
    int m_parentExit = -1;      // a pidfd of the parent, readable once it exits; -1 without one
};

}  // namespace zoriva::host
