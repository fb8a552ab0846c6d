// The application's link to a running display host: the child process, a
// pipe to its standard input and one from its standard output. Created by
// `launch`, it runs until `terminate()` or until the host exits by itself; it
// never restarts.
//
// Reads, writes and callbacks happen on the main thread. A watcher thread
// waits for the child and posts `processDidExit()` to the main loop; the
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
#include <thread>
#include <utility>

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

    // Starts a host for `configuration`, naming this process as the parent it
    // serves, and waits up to `timeout` seconds for its first answer. Throws
    // Failure; a connection that fails is terminated.
    static std::pair<std::shared_ptr<VirtualDisplayHostConnection>, VirtualDisplayHostProtocol::Ready>
    launch(const VirtualDisplayHostCommand& command,
           const VirtualDisplayHostProtocol::Configuration& configuration, double timeout,
           Scheduler& mainLoop);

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

    explicit VirtualDisplayHostConnection(Scheduler& mainLoop);
    void closeInput();

    Scheduler& m_mainLoop;
    std::shared_ptr<Child> m_process;
    std::thread m_watcher;
    int m_toHost = -1;
    int m_fromHost = -1;
    std::string m_pending;
    bool m_isTerminated = false;
    std::shared_ptr<spdlog::logger> m_log;
};

std::ostream& operator<<(std::ostream& out, VirtualDisplayHostConnection::Failure::Kind kind);
std::ostream& operator<<(std::ostream& out, const VirtualDisplayHostConnection::Termination& termination);

}  // namespace zoriva
