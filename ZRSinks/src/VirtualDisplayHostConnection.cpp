/*
 * Starts a display host child process and talks to it in lines over two non-blocking pipes, driven
 * by the main loop's Scheduler. startLaunch makes a connection and run spawns the child with the
 * encoded configuration in its environment. awaitLine then waits for the child's first line, which
 * answer turns into Launched or a Failure. ReplyState and LaunchState are shared between a pending
 * handle and the loop's callbacks. The callbacks hold them only weakly, and destroying the handle
 * cancels them. The child's exit is watched through a pidfd or a polling timer and reported on a
 * later loop turn. end closes the host's input, waits cleanExitPatience and then kills the host.
 */
#include "zoriva/sinks/VirtualDisplayHostConnection.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "zoriva/foundation/ChildSpawn.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/host/ZRVirtualDisplayHost.h"

namespace zoriva {

namespace {

using namespace std::chrono_literals;
using Failure = VirtualDisplayHostConnection::Failure;
using Kind = Failure::Kind;

// A host that has left a whole pipe of lines unread is stuck; the main loop does not wait on it.
constexpr auto longestWait = 50ms;
// The most bytes taken from the host by one read call; the rest waits for the next time the watch
// fires.
constexpr std::size_t readSize = 4096;
constexpr double longestTimeout = 1e6;  // seconds; keeps the deadline representable

// Builds what() for a Failure. notConfigured and refused show the detail unchanged, while timedOut
// and exited ignore it.
std::string wording(Kind kind, const std::string& detail) {
    switch (kind) {
        case Kind::launch: return "the display host could not be started: " + detail;
        case Kind::notConfigured:
        case Kind::refused: return detail;
        case Kind::timedOut: return "the display host did not answer in time";
        case Kind::exited: return "the display host exited before the display was ready";
    }
    // Reached only for a value outside the named kinds.
    return detail;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t sequenceLength(std::string_view text) {
    // Expects non-empty text; repairedUTF8 calls this only while bytes remain.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, so they are not valid lead bytes.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0, which rules out overlong forms. After ED
        // it must be at most 9F, which keeps surrogates out.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 the second byte must be at least 90, which rules out overlong forms. After F4
        // it must be at most 8F, which keeps code points at or below U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as malformed.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t at = 2; at < length; ++at) {
        if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
    }
    return length;
}

// Every byte that does not start a well-formed sequence becomes U+FFFD.
std::string repairedUTF8(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            // Only one byte is skipped, so the bytes after it are examined afresh. "\xE2\x82A"
            // becomes two U+FFFD characters followed by 'A'.
            repaired += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            repaired.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return repaired;
}

std::chrono::steady_clock::duration toDuration(double timeout) {
    // NaN and negative timeouts become 0, and anything above 1e6 seconds, infinity included,
    // becomes 1e6.
    const double seconds = std::isnan(timeout) ? 0 : std::clamp(timeout, 0.0, longestTimeout);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// The host's configuration, naming this process as the parent it serves.
std::optional<std::string> servedEnvironmentValue(VirtualDisplayHostProtocol::Configuration configuration) {
    // The configuration is taken by value, so the caller's copy keeps its own parent.
    configuration.parent = getpid();
    return VirtualDisplayHostProtocol::environmentValue(configuration);
}

Failure unencodable() { return Failure(Kind::notConfigured, "the display configuration could not be encoded"); }

// The host's first answer: its display, its refusal or a surprise.
VirtualDisplayHostConnection::LaunchOutcome answer(const std::shared_ptr<VirtualDisplayHostConnection>& connection,
                                                   const VirtualDisplayHostProtocol::Line& line) {
    // A refusal stores its message with underscores for spaces, so they are turned back. A missing
    // message reads "unknown".
    if (line.keyword == "FAILED") {
        const auto message = line.fields.find("message");
        std::string text = message == line.fields.end() ? "unknown" : message->second;
        std::replace(text.begin(), text.end(), '_', ' ');
        return Failure(Kind::refused, text);
    }
    // Any line other than FAILED or a valid ready line is refused with its keyword.
    if (const auto ready = VirtualDisplayHostProtocol::ready(line)) {
        return VirtualDisplayHostConnection::Launched{connection, *ready};
    }
    return Failure(Kind::refused, "unexpected reply " + line.keyword);
}

// Holds SIGPIPE back on this thread while writing, so a closed pipe shows as
// EPIPE instead of ending the application, and swallows the signal raised.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        // Blocks SIGPIPE on this thread only and saves the previous mask to restore it later.
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending before the write is not this guard's, so the destructor leaves
        // it alone.
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalGuard() {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec immediately{};
            // A zero timeout takes the pending SIGPIPE without waiting, so it is not delivered
            // once the mask is restored.
            sigtimedwait(&m_pipe, nullptr, &immediately);
        }
        // The mask is restored only after the signal is consumed; in the opposite order the signal
        // would be delivered.
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_wasPending = false;
};

}  // namespace

// what() gets the readable wording, while detail() keeps the raw text.
VirtualDisplayHostConnection::Failure::Failure(Kind kind, std::string detail)
    : std::runtime_error(wording(kind, detail)), m_kind(kind), m_detail(std::move(detail)) {}

VirtualDisplayHostConnection::VirtualDisplayHostConnection(Scheduler& mainLoop)
    : m_mainLoop(mainLoop), m_log(ZRLog::logger("sinks.host")) {}

// Callbacks use weak_from_this and shared_from_this, so every connection must be owned by a
// shared_ptr; this is how one is made.
std::shared_ptr<VirtualDisplayHostConnection> VirtualDisplayHostConnection::make(Scheduler& mainLoop) {
    return std::shared_ptr<VirtualDisplayHostConnection>(new VirtualDisplayHostConnection(mainLoop));
}

VirtualDisplayHostConnection::~VirtualDisplayHostConnection() {
    // Closing input first lets the host see end of file. The exit watch goes before its descriptor
    // is closed.
    closeInput();
    m_exitWatch.reset();
    // If the host is still running, endNow blocks this thread for up to cleanExitPatience and then
    // kills the host.
    if (isProcessRunning()) endNow();
    if (m_exitDescriptor >= 0) close(m_exitDescriptor);
    if (m_fromHost >= 0) close(m_fromHost);
}

// What a pending reply and its callbacks share. The callbacks hold it
// weakly, so they end with the pending reply.
struct VirtualDisplayHostConnection::ReplyState : std::enable_shared_from_this<ReplyState> {
    ReplyState(Scheduler& loop, std::function<bool(const VirtualDisplayHostProtocol::Line&)> accepts,
               std::function<void(Reply)> callback)
        : mainLoop(loop), wanted(std::move(accepts)), done(std::move(callback)) {}

    // Reads the host's output; false once the reply is settled, which ends the watch.
    bool drain(VirtualDisplayHostConnection& connection) {
        // Does one read per call. isOpen is false on end of file or a read error other than EINTR
        // or EAGAIN.
        const bool isOpen = connection.readAvailable();
        while (const auto line = connection.takeLine()) {
            // Lines the caller does not want are consumed and dropped, not kept for a later reply.
            if (wanted(*line)) {
                settle(*line);
                return false;
            }
        }
        // When the pipe has ended and no wanted line was found, the reply fails as exited.
        if (!isOpen) settle(Failure(Kind::exited, ""));
        // True keeps the watch reading; false ends it.
        return !isSettled;
    }

    void timeOut() {
        // The timer has already fired, so it is forgotten rather than cancelled. Dropping the
        // watch stops further reads.
        deadline.reset();
        watch.reset();
        settle(Failure(Kind::timedOut, ""));
    }

    // `done` runs from a posted task rather than from inside the watch or the
    // timer, so it may drop the pending reply.
    void settle(Reply reply) {
        // Only the first outcome counts; a later timeout or line is ignored.
        if (isSettled) return;
        isSettled = true;
        if (deadline) mainLoop.cancel(*deadline);
        deadline.reset();
        // The state is captured weakly, so if the pending reply is destroyed before the task runs,
        // nothing is reported.
        mainLoop.post([weak = weak_from_this(), reply = std::move(reply)]() mutable {
            const auto state = weak.lock();
            if (!state || !state->done) return;
            // Clearing done before calling it means it runs at most once.
            std::exchange(state->done, nullptr)(std::move(reply));
        });
    }

    void cancel() {
        // Clearing done makes an already posted settle task do nothing. isSettled stops any later
        // drain from settling.
        done = nullptr;
        if (deadline) mainLoop.cancel(*deadline);
        deadline.reset();
        watch.reset();
        isSettled = true;
    }

    Scheduler& mainLoop;
    std::function<bool(const VirtualDisplayHostProtocol::Line&)> wanted;
    std::function<void(Reply)> done;
    std::unique_ptr<Scheduler::Watch> watch;
    std::optional<Scheduler::TimerID> deadline;
    bool isSettled = false;
};

std::unique_ptr<VirtualDisplayHostConnection::PendingReply> VirtualDisplayHostConnection::awaitLine(
    double timeout, std::function<bool(const VirtualDisplayHostProtocol::Line&)> wanted,
    std::function<void(Reply)> done) {
    auto state = std::make_shared<ReplyState>(m_mainLoop, std::move(wanted), std::move(done));
    auto pending = std::make_unique<PendingReply>(state);
    // A line read along with an earlier one is already waiting.
    if (!state->drain(*this)) return pending;
    const std::weak_ptr<ReplyState> weak = state;
    // The watch stops as soon as either the reply state or the connection is gone.
    state->watch = m_mainLoop.watch(m_fromHost, [weak, connection = weak_from_this()] {
        const auto alive = weak.lock();
        const auto host = connection.lock();
        return alive && host && alive->drain(*host);
    });
    const double seconds = std::chrono::duration<double>(toDuration(timeout)).count();
    // The timer holds the state weakly, so a cancelled reply never times out.
    state->deadline = m_mainLoop.after(seconds, [weak] {
        if (const auto alive = weak.lock()) alive->timeOut();
    });
    return pending;
}

VirtualDisplayHostConnection::PendingReply::PendingReply(std::shared_ptr<ReplyState> state)
    : m_state(std::move(state)) {}

// Cancelling here means done never runs after its PendingReply is gone.
VirtualDisplayHostConnection::PendingReply::~PendingReply() { m_state->cancel(); }

// What a pending launch and its callbacks share: the host's first line is its answer.
struct VirtualDisplayHostConnection::LaunchState : std::enable_shared_from_this<LaunchState> {
    LaunchState(Scheduler& loop, std::function<void(LaunchOutcome)> callback)
        : mainLoop(loop), done(std::move(callback)) {}

    void answered(const Reply& reply) {
        const auto* line = std::get_if<VirtualDisplayHostProtocol::Line>(&reply);
        // A Failure reply, such as a timeout or an early exit, passes through unchanged. Any
        // failure outcome ends the connection in settle.
        settle(line ? answer(connection, *line) : std::get<Failure>(reply));
        // This already runs in the task posted by ReplyState::settle, so done is called directly.
        if (done) std::exchange(done, nullptr)(std::move(*outcome));
    }

    // Settles without an answer, reporting on a later turn of the main loop.
    void fail(Failure failure) {
        settle(std::move(failure));
        // Posting means done never runs before startLaunch has returned the pending launch.
        mainLoop.post([weak = weak_from_this()] {
            const auto state = weak.lock();
            if (state && state->done) std::exchange(state->done, nullptr)(std::move(*state->outcome));
        });
    }

    void settle(LaunchOutcome settled) {
        // A failed launch ends its host, so a refusing or silent child does not linger.
        if (std::holds_alternative<Failure>(settled) && connection) connection->end();
        outcome = std::move(settled);
    }

    void cancel() {
        done = nullptr;
        reply.reset();
        // After a Launched outcome the connection is left running for its receiver; a failure has
        // already ended it.
        if (!outcome && connection) connection->end();
    }

    Scheduler& mainLoop;
    std::function<void(LaunchOutcome)> done;
    std::shared_ptr<VirtualDisplayHostConnection> connection;
    std::unique_ptr<PendingReply> reply;
    std::optional<LaunchOutcome> outcome;  // set once settled
};

std::unique_ptr<VirtualDisplayHostConnection::PendingLaunch> VirtualDisplayHostConnection::startLaunch(
    const VirtualDisplayHostCommand& command, const VirtualDisplayHostProtocol::Configuration& configuration,
    double timeout, Scheduler& mainLoop, std::function<void(LaunchOutcome)> done) {
    auto state = std::make_shared<LaunchState>(mainLoop, std::move(done));
    auto pending = std::make_unique<PendingLaunch>(state);
    // The configuration is encoded before anything is spawned, so an encoding failure leaves no
    // child behind.
    const auto environmentValue = servedEnvironmentValue(configuration);
    if (!environmentValue) {
        state->fail(unencodable());
        return pending;
    }
    try {
        auto connection = make(mainLoop);
        connection->run(command, *environmentValue);
        // The connection is kept only once run succeeds, so an early failure has no connection to
        // end.
        state->connection = std::move(connection);
    } catch (const Failure& failure) {
        state->fail(failure);
        return pending;
    }
    state->reply = state->connection->awaitLine(
        timeout, [](const VirtualDisplayHostProtocol::Line&) { return true; },
        [weak = std::weak_ptr(state)](Reply reply) {
            if (const auto alive = weak.lock()) alive->answered(reply);
        });
    return pending;
}

VirtualDisplayHostConnection::PendingLaunch::PendingLaunch(std::shared_ptr<LaunchState> state)
    : m_state(std::move(state)) {}

VirtualDisplayHostConnection::PendingLaunch::~PendingLaunch() { m_state->cancel(); }

const std::shared_ptr<VirtualDisplayHostConnection>& VirtualDisplayHostConnection::PendingLaunch::connection()
    const {
    // Null until a host has been spawned, and it stays null if the launch failed first.
    return m_state->connection;
}

void VirtualDisplayHostConnection::run(const VirtualDisplayHostCommand& command,
                                       const std::string& environmentValue) {
    // A process started as a display host refuses to start another one.
    if (std::getenv(ZRVirtualDisplayHostEnvironmentKey) != nullptr) {
        throw Failure(Kind::notConfigured, "this process was started as a display host");
    }
    // A connection runs at most one host, and a failed run cannot be retried.
    if (m_isTerminated || m_pid > 0) {
        throw Failure(Kind::launch, "this connection has already run a host");
    }
    pid_t child = -1;
    try {
        Pipe toHost;
        Pipe fromHost;
        // The executable path also serves as argv[0].
        std::vector<std::string> arguments{command.executablePath};
        arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
        const SpawnedChild spawned = spawnChild(
            {.arguments = std::move(arguments),
             .environment =
                 environmentWith({std::string(ZRVirtualDisplayHostEnvironmentKey) + "=" + environmentValue}),
             .input = toHost.readEnd(),
             .output = fromHost.writeEnd()});
        if (spawned.pid < 0) throw Failure(Kind::launch, std::strerror(spawned.error));
        child = spawned.pid;
        // The parent keeps only its own ends: it writes to the host and reads from it.
        m_toHost = toHost.releaseWrite();
        m_fromHost = fromHost.releaseRead();
    } catch (const std::system_error& error) {
        // Spawn errors surface as launch failures, and the connection is marked terminated.
        m_isTerminated = true;
        throw Failure(Kind::launch, std::strerror(error.code().value()));
    } catch (const Failure&) {
        m_isTerminated = true;
        throw;
    }
    // Non-blocking descriptors keep reads and writes from stalling the main loop; send bounds its
    // own waiting.
    fcntl(m_toHost, F_SETFL, fcntl(m_toHost, F_GETFL) | O_NONBLOCK);
    fcntl(m_fromHost, F_SETFL, fcntl(m_fromHost, F_GETFL) | O_NONBLOCK);
    // m_pid is set only after spawning succeeded; reap and end rely on it being positive.
    m_pid = child;
    watchForExit();
}

// A pidfd turns readable when the child exits; without one, a timer looks.
void VirtualDisplayHostConnection::watchForExit() {
    // If pidfd_open is unavailable or fails, the exit check falls back to a polling timer.
    m_exitDescriptor = int(syscall(SYS_pidfd_open, m_pid, 0));
    if (m_exitDescriptor < 0) return checkForExitLater();
    m_exitWatch = m_mainLoop.watch(m_exitDescriptor, [connection = weak_from_this()] {
        const auto alive = connection.lock();
        // The watch stays active until reap records a termination or the connection is gone.
        return alive && !alive->reap();
    });
}

void VirtualDisplayHostConnection::checkForExitLater() {
    m_mainLoop.after(exitCheckInterval, [connection = weak_from_this()] {
        const auto alive = connection.lock();
        // The timer reschedules itself every exitCheckInterval until the child is reaped or the
        // connection is gone.
        if (alive && !alive->reap()) alive->checkForExitLater();
    });
}

// Only this reaps the child, on the main thread, so a pid without a
// termination is still ours to signal.
bool VirtualDisplayHostConnection::reap() {
    // Once a termination is recorded, later calls change nothing, so childEnded runs once.
    if (m_termination) return true;
    if (m_pid <= 0) return false;
    siginfo_t info{};
    // With WNOHANG a child that is still running gives 0 and leaves si_pid zeroed, and the next
    // branch catches that.
    if (waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG) != 0) {
        // Errors other than ECHILD, such as EINTR, are simply retried on a later check.
        if (errno != ECHILD) return false;
        m_log->error("The display host {} was reaped elsewhere", m_pid);
        m_termination = Termination{Termination::Reason::exited, -1};
    } else if (info.si_pid != m_pid) {
        return false;
    } else {
        // si_status holds the exit status for CLD_EXITED and the signal number otherwise.
        m_termination = Termination{
            info.si_code == CLD_EXITED ? Termination::Reason::exited : Termination::Reason::signalled,
            info.si_status};
    }
    childEnded();
    return true;
}

// Told on a later turn of the loop, as the child may be reaped from inside
// any call that looks at it.
void VirtualDisplayHostConnection::childEnded() {
    // After end, the exit was asked for, so processDidExit is not posted and nothing is logged as
    // an error.
    if (!m_isTerminated) {
        m_mainLoop.post([connection = weak_from_this()] {
            if (const auto alive = connection.lock()) alive->processDidExit();
        });
    }
    // The end callback is taken, so it fires at most once.
    if (auto ended = std::exchange(m_onEnded, nullptr)) {
        m_mainLoop.post([ended = std::move(ended), termination = *m_termination] { ended(termination); });
    }
}

bool VirtualDisplayHostConnection::readAvailable() {
    if (m_fromHost < 0) return false;
    std::array<char, readSize> buffer;
    const ssize_t count = read(m_fromHost, buffer.data(), buffer.size());
    if (count > 0) m_pending.append(buffer.data(), std::size_t(count));
    // True means data arrived or none is ready yet. False means end of file or a real read error.
    return count > 0 || (count < 0 && (errno == EINTR || errno == EAGAIN));
}

std::optional<VirtualDisplayHostProtocol::Line> VirtualDisplayHostConnection::takeLine() {
    for (std::size_t newline = m_pending.find('\n'); newline != std::string::npos;
         newline = m_pending.find('\n')) {
        // Repaired first, so the protocol parser only ever sees valid UTF-8.
        const std::string text = repairedUTF8(std::string_view(m_pending).substr(0, newline));
        m_pending.erase(0, newline + 1);
        // Lines the parser rejects are dropped and the next one is tried. A partial final line
        // stays in m_pending.
        if (auto line = VirtualDisplayHostProtocol::parse(text)) return line;
    }
    return std::nullopt;
}

bool VirtualDisplayHostConnection::send(std::string_view text) {
    if (m_toHost < 0) return false;
    const PipeSignalGuard guard;
    // One 50 ms budget covers every partial write of this text.
    const auto deadline = std::chrono::steady_clock::now() + longestWait;
    while (!text.empty()) {
        const ssize_t count = write(m_toHost, text.data(), text.size());
        if (count > 0) {
            text.remove_prefix(std::size_t(count));
        } else if (count < 0 && errno == EAGAIN) {
            // Rounding up means a sub-millisecond remainder still polls for 1 ms instead of 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd output{m_toHost, POLLOUT, 0};
            // Running out of time returns false, and a prefix of the text may already have been
            // written.
            if (left.count() <= 0 || poll(&output, 1, int(left.count())) == 0) return false;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            // EPIPE, when the host has closed its input, and any other write error report failure.
            return false;
        }
    }
    return true;
}

void VirtualDisplayHostConnection::end(std::function<void(Termination)> ended) {
    // Marking terminated first means the coming exit is not reported through onExit as unexpected.
    m_isTerminated = true;
    onExit = nullptr;
    // Closing the host's input is its signal to finish on its own.
    closeInput();
    if (m_termination) {
        // Already reaped: the termination is reported on a later loop turn.
        if (ended) m_mainLoop.post([ended = std::move(ended), termination = *m_termination] { ended(termination); });
        return;
    }
    if (m_pid <= 0) return;
    // A later end call with a callback replaces the one stored earlier.
    if (ended) m_onEnded = std::move(ended);
    // Repeated end calls schedule only one kill timer.
    if (std::exchange(m_isKillScheduled, true)) return;
    const double patience = std::chrono::duration<double>(cleanExitPatience).count();
    // The timer holds a strong reference, so the connection outlives its owners until the kill
    // check runs.
    m_mainLoop.after(patience, [connection = shared_from_this()] { connection->killUnlessEnded(); });
}

void VirtualDisplayHostConnection::killUnlessEnded() {
    if (reap()) return;
    // The host had cleanExitPatience to leave by itself.
    kill(m_pid, SIGKILL);
    keepUntilReaped();
}

// A killed child is gone within moments; the loop holds the connection until
// then so that the child is reaped here and not left a zombie.
void VirtualDisplayHostConnection::keepUntilReaped() {
    if (reap()) return;
    // The strong reference keeps checking until reap succeeds.
    m_mainLoop.after(exitCheckInterval, [connection = shared_from_this()] { connection->keepUntilReaped(); });
}

// The main loop can no longer end the host: the same patience where the
// child can be watched, then a kill, waited for here.
void VirtualDisplayHostConnection::endNow() {
    const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(cleanExitPatience);
    // With a pidfd, this waits up to cleanExitPatience for the exit. EINTR restarts the full wait.
    // Without a pidfd it kills at once.
    if (m_exitDescriptor >= 0) {
        pollfd exited{m_exitDescriptor, POLLIN, 0};
        while (poll(&exited, 1, int(patience.count())) < 0 && errno == EINTR) {
        }
    }
    siginfo_t info{};
    // Succeeds only if the host has already exited; this call also reaps it.
    if (waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG) == 0 && info.si_pid == m_pid) return;
    kill(m_pid, SIGKILL);
    // Waits without limit for the killed host, retrying on EINTR.
    while (waitid(P_PID, id_t(m_pid), &info, WEXITED) != 0 && errno == EINTR) {
    }
}

// A host killed by a signal did not choose to end, so it is not said to have exited.
void VirtualDisplayHostConnection::processDidExit() {
    // end may have run after this task was posted, and then nothing is reported.
    if (m_isTerminated) return;
    m_isTerminated = true;
    const auto ended = termination();
    if (ended && ended->reason == Termination::Reason::signalled) {
        m_log->error("The display host was ended by signal {} ({})", ended->value, strsignal(ended->value));
    } else {
        m_log->error("The display host exited by itself with status {}", ended ? ended->value : -1);
    }
    // onExit is taken before it is called, so it runs at most once.
    const auto callback = std::exchange(onExit, nullptr);
    if (callback) callback();
}

void VirtualDisplayHostConnection::closeInput() {
    if (m_toHost >= 0) close(m_toHost);
    // Resetting to -1 makes repeated calls, including from the destructor, harmless.
    m_toHost = -1;
}

std::ostream& operator<<(std::ostream& out, VirtualDisplayHostConnection::Failure::Kind kind) {
    // Indexed by enumerator value, so this order has to follow the Kind declaration.
    constexpr std::array names{"notConfigured", "launch", "refused", "timedOut", "exited"};
    return out << names[static_cast<std::size_t>(kind)];
}

std::ostream& operator<<(std::ostream& out, const VirtualDisplayHostConnection::Termination& termination) {
    using Reason = VirtualDisplayHostConnection::Termination::Reason;
    // value is an exit status for exited and a signal number otherwise.
    return out << (termination.reason == Reason::exited ? "exited with status " : "ended by signal ")
               << termination.value;
}

}  // namespace zoriva
