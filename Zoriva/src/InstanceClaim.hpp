// Decides, at start, whether this process is the one Zoriva instance. The
// instance holds an exclusive lock on the lock file for its whole life, so
// the kernel settles any race between starting processes and frees the lock
// when an instance dies, however it dies; the winner then replaces whatever
// socket file a dead instance left behind and listens on a fresh one.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "InstanceDirectory.hpp"
#include "UniqueFd.hpp"

namespace zoriva {

// The claim of the instance that won: the held lock and the listening
// socket (non-blocking, user-only). Removes the socket file when it goes.
class OwnedInstance {
public:
    OwnedInstance(UniqueFd lock, UniqueFd listener, std::filesystem::path socket);
    ~OwnedInstance();
    OwnedInstance(OwnedInstance&&) noexcept = default;
    OwnedInstance& operator=(OwnedInstance&&) = delete;

    int listener() const { return m_listener.get(); }
    const std::filesystem::path& socket() const { return m_socket; }

private:
    UniqueFd m_lock;  // released last, so no other instance binds before the file is gone
    UniqueFd m_listener;
    std::filesystem::path m_socket;
};

// Another process holds the instance lock.
struct RunningElsewhere {};

struct ClaimFailure {
    std::string reason;
};

using InstanceClaim = std::variant<OwnedInstance, RunningElsewhere, ClaimFailure>;

InstanceClaim claimInstance(const InstancePaths& paths);

}  // namespace zoriva
