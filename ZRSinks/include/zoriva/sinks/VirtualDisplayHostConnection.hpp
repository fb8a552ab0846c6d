// The application's link to a running display host: the child process, a
// pipe to its standard input and one from its standard output. Created by
// `startLaunch`, it runs until `end()` or until the host exits by itself; it
// never restarts.
//
// Everything happens on the main thread, and nothing waits for the host
// there: `startLaunch` reads the host's first answer from a descriptor watch,
// and the child's exit is watched on the main loop (a pidfd, or a timer where
// the system has none) and reaped there, so a host that is slow to make its
// display or to go never stalls the frames, the hotkeys or a Panic. The
// scheduler must outlive the connection.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/sinks/VirtualDisplayHostCommand.hpp"
#include "zoriva/sinks/VirtualDisplayHostProtocol.hpp"

namespace spdlog {
class logger;
}

namespace zoriva {

class VirtualDisplayHostConnection
    : public std::enable_shared_from_this<VirtualDisplayHostConnection> {
public:
    using Clock = std::chrono::steady_clock;

    // Why a host could not be started or did not answer. `what()` is the text
    // the virtual display sink shows.
    class Failure : public std::runtime_error {
    public:
        enum class Kind : std::uint8_t { notConfigured, launch, refused, timedOut, exited };

        Failure(Kind kind, std::string detail);
        Kind kind() const { return m_kind; }
        // The payload of notConfigured, launch and refused; empty otherwise.
        const std::string& detail() const { return m_detail; }

    private:
        Kind m_kind;
        std::string m_detail;
    };

    // How the host process ended.
    struct Termination {
        enum class Reason : std::uint8_t { exited, signalled };
        Reason reason = Reason::exited;
        int value = 0;  // the exit status, or the number of the signal that ended it

        bool operator==(const Termination&) const = default;
    };

    // How long `end()` lets the host end by itself after closing its input
    // (it takes its display down on the way) before killing it.
    static constexpr std::chrono::milliseconds cleanExitPatience{300};
    // Seconds between checks for the child's exit where it cannot be watched,
    // and after a kill until the child is reaped.
    static constexpr double exitCheckInterval = 0.01;

    struct Launched {
        std::shared_ptr<VirtualDisplayHostConnection> connection;
        VirtualDisplayHostProtocol::Ready ready;
    };
    using LaunchOutcome = std::variant<Launched, Failure>;
    class PendingLaunch;

    // Starts a host for `configuration`, naming this process as the parent it
    // serves, and returns at once. `done` runs once, on a later turn of the
    // main loop, with the ready connection or the failure, at the latest
    // `timeout` seconds on the main loop's clock from now; a host that failed
    // is being ended by then (see `end()`). Dropping the pending launch before
    // `done` has run ends the host and drops `done`.
    [[nodiscard]] static std::unique_ptr<PendingLaunch> startLaunch(
        const VirtualDisplayHostCommand& command, const VirtualDisplayHostProtocol::Configuration& configuration,
        double timeout, Scheduler& mainLoop, std::function<void(LaunchOutcome)> done);

    static std::shared_ptr<VirtualDisplayHostConnection> make(Scheduler& mainLoop);

    // A line of the host, or why none came: timedOut or exited.
    using Reply = std::variant<VirtualDisplayHostProtocol::Line, Failure>;
    class PendingReply;

    // Calls `done` once, on a later turn of the main loop, with the first host
    // line `wanted` accepts (other lines are skipped), or with timedOut once
    // `timeout` seconds pass on the main loop's clock, or exited when the
    // host's output ends first. Dropping the pending reply drops `done`. One
    // at a time: the host's output has one reader.
    [[nodiscard]] std::unique_ptr<PendingReply> awaitLine(
        double timeout, std::function<bool(const VirtualDisplayHostProtocol::Line&)> wanted,
        std::function<void(Reply)> done);
    // A host still running, which only happens when the main loop never got
    // to end it, is given `cleanExitPatience` and then killed and reaped here.
    ~VirtualDisplayHostConnection();
    VirtualDisplayHostConnection(const VirtualDisplayHostConnection&) = delete;
    VirtualDisplayHostConnection& operator=(const VirtualDisplayHostConnection&) = delete;

    // Runs on the main thread, once, when the host exits by itself.
    std::function<void()> onExit;

    // Starts the command as a host with `environmentValue` as its
    // configuration. Throws notConfigured when this process is itself a host,
    // launch when the program cannot be started.
    void run(const VirtualDisplayHostCommand& command, const std::string& environmentValue);
    // Writes all of `text`; false when a write fails or the host does not take
    // all of it within 50 ms.
    bool send(std::string_view text);
    // Drops onExit and closes the host's input, and returns at once. A host
    // that has not exited `cleanExitPatience` later is killed from a timer.
    // The main loop keeps the connection until the child is reaped, then
    // runs `ended` (when given) with how the host ended.
    void end(std::function<void(Termination)> ended = {});
    // The host ended by itself: logs it and calls onExit, unless ended.
    void processDidExit();

    bool isTerminated() const { return m_isTerminated; }
    // Until the main loop has seen the child exit.
    bool isProcessRunning() const { return m_pid > 0 && !m_termination; }
    // None while the host runs.
    std::optional<Termination> termination() const { return m_termination; }
    pid_t processIdentifier() const { return m_pid; }

private:
    struct LaunchState;
    struct ReplyState;

    explicit VirtualDisplayHostConnection(Scheduler& mainLoop);
    void watchForExit();
    void checkForExitLater();
    // Collects the child's exit status if it has exited; true once it has.
    bool reap();
    void childEnded();
    void killUnlessEnded();
    void keepUntilReaped();
    void endNow();
    void closeInput();
    // Reads what the host has written so far without waiting; false once its
    // output has ended.
    bool readAvailable();
    // The next complete line in what was read that parses, if any.
    std::optional<VirtualDisplayHostProtocol::Line> takeLine();

    Scheduler& m_mainLoop;
    pid_t m_pid = -1;
    // Set once the child has been reaped; its pid is never signalled after.
    std::optional<Termination> m_termination;
    int m_exitDescriptor = -1;  // the child's pidfd
    std::unique_ptr<Scheduler::Watch> m_exitWatch;
    std::function<void(Termination)> m_onEnded;
    bool m_isKillScheduled = false;
    int m_toHost = -1;
    int m_fromHost = -1;
    std::string m_pending;
    bool m_isTerminated = false;
    std::shared_ptr<spdlog::logger> m_log;
};

// A line being awaited by `awaitLine`.
class VirtualDisplayHostConnection::PendingReply {
public:
    explicit PendingReply(std::shared_ptr<ReplyState> state);
    ~PendingReply();
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

private:
    std::shared_ptr<ReplyState> m_state;
};

// A host being started by `startLaunch`.
class VirtualDisplayHostConnection::PendingLaunch {
public:
    explicit PendingLaunch(std::shared_ptr<LaunchState> state);
    ~PendingLaunch();
    PendingLaunch(const PendingLaunch&) = delete;
    PendingLaunch& operator=(const PendingLaunch&) = delete;

    // The host's connection; none when the host could not be started.
    const std::shared_ptr<VirtualDisplayHostConnection>& connection() const;

private:
    std::shared_ptr<LaunchState> m_state;
};

std::ostream& operator<<(std::ostream& out, VirtualDisplayHostConnection::Failure::Kind kind);
std::ostream& operator<<(std::ostream& out, const VirtualDisplayHostConnection::Termination& termination);

}  // namespace zoriva
