#include "zoriva/sinks/VirtualDisplayHostCommand.hpp"

#include <fstream>
#include <iterator>

namespace zoriva {

std::optional<VirtualDisplayHostCommand> VirtualDisplayHostCommand::currentExecutable() {
    // The link itself, not the path it reads as: it still runs this program
    // after an upgrade has replaced or deleted the file on disk.
    const std::string executable = "/proc/self/exe";
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    if (!file) return std::nullopt;
    const std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t end = line.find('\0', start);
        arguments.push_back(line.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return VirtualDisplayHostCommand{executable, arguments};
}

std::ostream& operator<<(std::ostream& out, const VirtualDisplayHostCommand& command) {
    out << "VirtualDisplayHostCommand(" << command.executablePath;
    for (const auto& argument : command.arguments) out << " " << argument;
    return out << ")";
}

}  // namespace zoriva
