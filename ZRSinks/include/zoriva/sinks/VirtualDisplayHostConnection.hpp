// The application's link to a running display host: the child process, a
// pipe to its standard input and one from its standard output. Created by
// `launch`, it runs until `terminate()` or until the host exits by itself; it
// never restarts.
//
// Reads, writes and callbacks happen on the main thread. A watcher thread
// waits for the child and posts `processDidExit()` to the main loop; the
// scheduler must outlive the connection.
//
// `startLaunch` is the form the main loop uses: it returns at once and reads
// the host's first answer from a descriptor watch, so a host that is slow to
// make its display never stalls the frames, the hotkeys or a Panic.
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
#include <thread>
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

    // How long `terminate()` lets the host end by itself after closing its
    // input (it takes its display down on the way) before killing it.
    static constexpr std::chrono::milliseconds cleanExitPatience{300};

    struct Launched {
        std::shared_ptr<VirtualDisplayHostConnection> connection;
        VirtualDisplayHostProtocol::Ready ready;
    };
    using LaunchOutcome = std::variant<Launched, Failure>;
    class PendingLaunch;

    // Starts a host for `configuration`, naming this process as the parent it
    // serves, and waits up to `timeout` seconds for its first answer. Throws
    // Failure; a connection that fails is terminated.
    static std::pair<std::shared_ptr<VirtualDisplayHostConnection>, VirtualDisplayHostProtocol::Ready>
    launch(const VirtualDisplayHostCommand& command,
           const VirtualDisplayHostProtocol::Configuration& configuration, double timeout,
           Scheduler& mainLoop);
    // Starts a host as `launch` does but returns at once. `done` runs once, on
    // a later turn of the main loop, with the ready connection or the failure;
    // a host that failed is being ended by then: its input is closed and it is
    // killed `cleanExitPatience` later if it has not exited. The timeout runs
    // on the main loop's clock. Dropping the pending launch before `done` has
    // run ends the host and drops `done`.
    [[nodiscard]] static std::unique_ptr<PendingLaunch> startLaunch(
        const VirtualDisplayHostCommand& command, const VirtualDisplayHostProtocol::Configuration& configuration,
        double timeout, Scheduler& mainLoop, std::function<void(LaunchOutcome)> done);

    static std::shared_ptr<VirtualDisplayHostConnection> make(Scheduler& mainLoop);
    ~VirtualDisplayHostConnection();
    VirtualDisplayHostConnection(const VirtualDisplayHostConnection&) = delete;
    VirtualDisplayHostConnection& operator=(const VirtualDisplayHostConnection&) = delete;

    // Runs on the main thread, once, when the host exits by itself.
    std::function<void()> onExit;

    // Starts the command as a host with `environmentValue` as its
    // configuration. Throws notConfigured when this process is itself a host,
    // launch when the program cannot be started.
    void run(const VirtualDisplayHostCommand& command, const std::string& environmentValue);
    // The next host line that parses, skipping any other output. Throws
    // timedOut once `deadline` has passed, exited when the host's output ends.
    VirtualDisplayHostProtocol::Line nextLine(Clock::time_point deadline);
    // Writes all of `text`; false when a write fails or the host does not take
    // its input within 0.25 s.
    bool send(std::string_view text);
    // Once: drops onExit and closes the host's input; kills the host if it
    // has not ended `cleanExitPatience` later. Blocks until then.
    void terminate();
    // The host ended by itself: logs it and calls onExit, unless terminated.
    void processDidExit();

    bool isTerminated() const { return m_isTerminated; }
    bool isProcessRunning() const;
    // None while the host runs.
    std::optional<Termination> termination() const;
    pid_t processIdentifier() const;

private:
    struct Child;
    struct LaunchState;

    explicit VirtualDisplayHostConnection(Scheduler& mainLoop);
    void closeInput();
    // Reads what the host has written so far without waiting; false once its
    // output has ended.
    bool readAvailable();
    // The next complete line in what was read that parses, if any.
    std::optional<VirtualDisplayHostProtocol::Line> takeLine();
    // As `terminate()`, but the kill, if needed, runs on the main loop and
    // keeps the connection alive until then.
    void terminateLater();
    void killUnlessEndedWithin(std::chrono::milliseconds patience);

    Scheduler& m_mainLoop;
    std::shared_ptr<Child> m_process;
    std::thread m_watcher;
    int m_toHost = -1;
    int m_fromHost = -1;
    std::string m_pending;
    bool m_isTerminated = false;
    std::shared_ptr<spdlog::logger> m_log;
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
