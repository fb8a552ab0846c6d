// The asking end of the instance channel: `zoriva --intent` and a second
// plain `zoriva`. Blocks the calling thread, never longer than `patience`
// without progress.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "InstanceProtocol.hpp"

namespace zoriva {

// Nobody listens on the socket (no file, or a file no process serves).
struct NotRunning {};

// The socket is served by a process of another user, or of one the kernel
// does not name; nothing was sent to it.
struct ForeignListener {
    std::optional<uid_t> user;
};

// The replies, in the order of the requests; fewer than the requests when
// the instance stopped answering or `patience` ran out.
using InstanceAnswer = std::variant<std::vector<std::string>, NotRunning, ForeignListener>;

InstanceAnswer askInstance(const std::filesystem::path& socket, const std::vector<instance::Request>& requests,
                           std::chrono::milliseconds patience);

}  // namespace zoriva
