/*
 * Claims the single instance: it prepares the private directory, takes a non-blocking exclusive
 * flock on the lock file, and only after winning the lock replaces the socket file and listens on
 * it. The result is one of three: an OwnedInstance that keeps both descriptors, RunningElsewhere
 * when another process holds the lock, or a ClaimFailure that names the path and the system error.
 */
#include "InstanceClaim.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

constexpr int listenBacklog = 16;

// Reads errno, so it must be called straight after the failing call, before anything else can
// change errno.
ClaimFailure claimFailure(const std::string& what, const std::filesystem::path& path) {
    return {what + " " + path.string() + ": " + std::strerror(errno)};
}

std::variant<UniqueFd, ClaimFailure> listenOn(const std::filesystem::path& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = socketPath.native();
    // sun_path must also hold the terminating NUL, so a path exactly as long as the array is
    // refused.
    if (text.size() >= sizeof address.sun_path) return ClaimFailure{"The socket path is too long: " + text};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener) return claimFailure("Could not make a socket for", socketPath);
    // This runs only after the lock is held, so no lock holder is serving the file it removes.
    // bind would fail on a file that is still there.
    if (::unlink(text.c_str()) == 0) {
        ZRLog::logger("app")->info("Replaced the socket file a stopped instance left behind");
    }
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return claimFailure("Could not bind", socketPath);
    }
    // The failure is built before unlink so it keeps the errno of chmod or listen. The bound file
    // is then removed so no half-made socket stays behind.
    if (::chmod(text.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener.get(), listenBacklog) != 0) {
        const ClaimFailure failed = claimFailure("Could not listen on", socketPath);
        ::unlink(text.c_str());
        return failed;
    }
    return listener;
}

}  // namespace

OwnedInstance::OwnedInstance(UniqueFd lock, UniqueFd listener, std::filesystem::path socket)
    : m_lock(std::move(lock)), m_listener(std::move(listener)), m_socket(std::move(socket)) {}

OwnedInstance::~OwnedInstance() {
    // The unlink happens in the body, before any member is destroyed, and only when a listener
    // descriptor is still held.
    if (m_listener) ::unlink(m_socket.c_str());
}

InstanceClaim claimInstance(const InstancePaths& paths) {
    if (auto unusable = prepareInstanceDirectory(paths.directory)) return ClaimFailure{std::move(*unusable)};
    UniqueFd lock(::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (!lock) return claimFailure("Could not open", paths.lock);
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for it. Any other
    // error is a real failure.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return RunningElsewhere{};
        return claimFailure("Could not lock", paths.lock);
    }
    auto listener = listenOn(paths.socket);
    // On this path the lock descriptor goes out of scope with the function, so the lock is given
    // up again.
    if (auto* failed = std::get_if<ClaimFailure>(&listener)) return std::move(*failed);
    return OwnedInstance(std::move(lock), std::move(std::get<UniqueFd>(listener)), paths.socket);
}

}  // namespace zoriva
