/*
 * Finds where the running instance's standard error goes. It connects to the instance socket,
 * takes the peer's pid from SO_PEERCRED, and reads that pid's /proc link for descriptor 2.
 * describeLogLocation then turns the link text into a phrase. A failure at any step yields no
 * target, which reads as no Zoriva running.
 */
#include "LogLocation.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "UniqueFd.hpp"

namespace zoriva {

namespace {

std::optional<pid_t> instanceProcess(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = socket.native();
    // sun_path also needs room for the terminating null copied next, so a path as long as the
    // array is refused.
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    const UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection || ::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    // Only an instance of this user: another's socket would not be in our directory.
    if (credentials.uid != ::getuid()) return std::nullopt;
    return credentials.pid;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::optional<std::string> runningInstanceLogTarget(const std::filesystem::path& socket) {
    const auto process = instanceProcess(socket);
    if (!process) return std::nullopt;
    std::error_code error;
    // A failure to read the link gives none, the same as when no instance answers.
    const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(*process) + "/fd/2", error);
    if (error) return std::nullopt;
    return target.string();
}

std::string describeLogLocation(const std::optional<std::string>& target) {
    constexpr const char* where = "standard error: ";
    if (!target) return std::string(where) + "no Zoriva is running";
    if (*target == "/dev/null") return std::string(where) + "nowhere (/dev/null)";
    // /proc names unnamed descriptors like "socket:[81723]" or "pipe:[…]", so the prefix alone
    // tells the kind. A socket is described as the session's journal.
    if (startsWith(*target, "socket:")) return std::string(where) + "the session's journal (journalctl --user)";
    if (startsWith(*target, "pipe:")) return std::string(where) + "a pipe to the program that started Zoriva";
    if (startsWith(*target, "/dev/pts/") || startsWith(*target, "/dev/tty")) {
        return std::string(where) + "the terminal " + *target;
    }
    // Anything else, such as a file path, is shown as it stands.
    return std::string(where) + *target;
}

}  // namespace zoriva
