// The display host on RandR as a real child process of the test, the way the
// application starts it: the configuration in the environment, the protocol
// on its standard input and output, this process as its parent.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "zoriva/foundation/ChildSpawn.hpp"
#include "zoriva/sinks/VirtualDisplayHostProtocol.hpp"

namespace zoriva::host::testing {

// The sink's configuration for a canvas: our vendor and product, the serial
// made from the canvas size, 60 Hz, a 92 pixels-per-inch panel.
VirtualDisplayHostProtocol::Configuration canvasConfiguration(
    std::uint32_t width, std::uint32_t height, std::optional<DisplayParking::Plan> plan = std::nullopt);

class RunningHost {
public:
    // Starts the host on the X display `display`; throws std::runtime_error
    // when it cannot be started.
    RunningHost(const std::string& display, const VirtualDisplayHostProtocol::Configuration& configuration);
    // Kills and reaps a host that is still running.
    ~RunningHost();
    RunningHost(const RunningHost&) = delete;
    RunningHost& operator=(const RunningHost&) = delete;

    // The next "ZRHOST " line, whole, without its newline; none when the host
    // closed its output or `patience` ran out.
    std::optional<std::string> nextLine(std::chrono::milliseconds patience = std::chrono::seconds(10));
    // The first line parsed as READY; none for anything else.
    std::optional<VirtualDisplayHostProtocol::Ready> ready(std::chrono::milliseconds patience = std::chrono::seconds(10));
    bool send(std::string_view text);
    void closeInput();
    // The exit status; none when the host was killed by a signal or did not
    // exit within `patience` (it is killed then).
    std::optional<int> exitStatus(std::chrono::milliseconds patience = std::chrono::seconds(10));
    void kill();
    pid_t pid() const { return m_pid; }
    // The last line read, for failure messages.
    const std::string& lastLine() const { return m_lastLine; }

private:
    Pipe m_input;
    Pipe m_output;
    std::string m_pending;
    std::string m_lastLine;
    pid_t m_pid = -1;
};

}  // namespace zoriva::host::testing
