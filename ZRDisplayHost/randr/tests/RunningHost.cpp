/*
 * Starts the RandR host binary as a child, with DISPLAY and the encoded configuration in its
 * environment, and talks to it over two pipes. send writes commands to the child's input, and
 * nextLine reads its output, keeping only lines that begin with "ZRHOST ". ready parses such a
 * line. exitStatus and kill reap the child and clear m_pid, so the destructor's kill does nothing
 * after either.
 */
#include "RunningHost.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>
#include <thread>

namespace zoriva::host::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll treats a negative timeout as waiting forever.
std::chrono::milliseconds left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

VirtualDisplayHostProtocol::Configuration canvasConfiguration(std::uint32_t width, std::uint32_t height,
                                                              std::optional<DisplayParking::Plan> plan) {
    // The physical size is in millimetres at 92 pixels per inch; 1280 x 720 gives 353 x 199.
    return {.name = "Zoriva",
            .canvas = {std::int64_t(width), std::int64_t(height)},
            .refreshRate = 60,
            .physicalSize = {std::round(width * 25.4 / 92), std::round(height * 25.4 / 92)},
            .vendorID = 0x5A52,
            .productID = 0x5631,
            .serialNumber = ((width << 16) & 0x7FFFFFFF) | (height & 0xFFFF),
            .plan = std::move(plan),
            .parent = getpid()};
}

RunningHost::RunningHost(const std::string& display, const VirtualDisplayHostProtocol::Configuration& configuration) {
    const auto value = VirtualDisplayHostProtocol::environmentValue(configuration);
    if (!value) throw std::runtime_error("the host configuration cannot be written");
    const SpawnedChild child = spawnChild(
        {.arguments = {ZORIVA_RANDR_HOST},
         .environment = environmentWith({"DISPLAY=" + display, std::string("ZORIVA_VIRTUAL_DISPLAY_HOST=") + *value}),
         .input = m_input.readEnd(),
         .output = m_output.writeEnd()});
    // Closing the parent's copies of the child's pipe ends lets read see end of file once the host
    // exits, and lets closeInput give the host end of input.
    m_input.closeRead();
    m_output.closeWrite();
    if (child.pid < 0) throw std::runtime_error("the host could not be started");
    m_pid = child.pid;
}

RunningHost::~RunningHost() { kill(); }

std::optional<std::string> RunningHost::nextLine(std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (const auto end = m_pending.find('\n'); end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            if (line.starts_with("ZRHOST ")) return m_lastLine = line;
            // Lines without the "ZRHOST " prefix are dropped.
            continue;
        }
        pollfd ready{m_output.readEnd(), POLLIN, 0};
        // A timeout or poll error gives nullopt, and any partial line stays in m_pending for the
        // next call.
        if (poll(&ready, 1, int(left(deadline).count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t count = read(m_output.readEnd(), buffer, sizeof buffer);
        // End of file or a read error also gives nullopt.
        if (count <= 0) return std::nullopt;
        m_pending.append(buffer, std::size_t(count));
    }
}

std::optional<VirtualDisplayHostProtocol::Ready> RunningHost::ready(std::chrono::milliseconds patience) {
    const auto line = nextLine(patience);
    if (!line) return std::nullopt;
    const auto parsed = VirtualDisplayHostProtocol::parse(*line);
    return parsed ? VirtualDisplayHostProtocol::ready(*parsed) : std::nullopt;
}

bool RunningHost::send(std::string_view text) {
    return write(m_input.writeEnd(), text.data(), text.size()) == ssize_t(text.size());
}

void RunningHost::closeInput() { m_input.closeWrite(); }

std::optional<int> RunningHost::exitStatus(std::chrono::milliseconds patience) {
    if (m_pid < 0) return std::nullopt;
    const auto status = awaitExit(m_pid, patience);
    if (!status) {
        // A host that outlives the patience is killed, so it never stays running.
        kill();
        return std::nullopt;
    }
    m_pid = -1;
    // A host ended by a signal gives nullopt, though it is already reaped.
    if (!WIFEXITED(*status)) return std::nullopt;
    return WEXITSTATUS(*status);
}

void RunningHost::kill() {
    if (m_pid < 0) return;
    ::kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

}  // namespace zoriva::host::testing
