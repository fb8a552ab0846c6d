// Who is at the other end of a local socket, as the kernel vouches for it.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace zoriva {

// The user of the process at the other end of `socket` when it connected or
// started listening; none when the kernel cannot tell.
inline std::optional<uid_t> peerUser(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    return credentials.uid;
}

}  // namespace zoriva
