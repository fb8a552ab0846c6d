// The program started as the display host, with its arguments (the program
// path itself not among them).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zoriva {

struct VirtualDisplayHostCommand {
    std::string executablePath{};
    std::vector<std::string> arguments{};

    // This executable with this process's arguments; none when either cannot be read.
    static std::optional<VirtualDisplayHostCommand> currentExecutable();

    bool operator==(const VirtualDisplayHostCommand&) const = default;
};

std::ostream& operator<<(std::ostream& out, const VirtualDisplayHostCommand& command);

}  // namespace zoriva
