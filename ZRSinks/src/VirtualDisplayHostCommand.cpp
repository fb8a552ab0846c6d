#include "zoriva/sinks/VirtualDisplayHostCommand.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zoriva {

std::optional<VirtualDisplayHostCommand> VirtualDisplayHostCommand::currentExecutable() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    if (error || !file) return std::nullopt;
    const std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t end = line.find('\0', start);
        arguments.push_back(line.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return VirtualDisplayHostCommand{executable.string(), arguments};
}

std::ostream& operator<<(std::ostream& out, const VirtualDisplayHostCommand& command) {
    out << "VirtualDisplayHostCommand(" << command.executablePath;
    for (const auto& argument : command.arguments) out << " " << argument;
    return out << ")";
}

}  // namespace zoriva
