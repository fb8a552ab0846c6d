// The asking end of the instance channel: `zoriva --intent` and a second
// plain `zoriva`. Blocks the calling thread, never longer than `patience`
// without progress.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "InstanceProtocol.hpp"

namespace zoriva {

// Nobody listens on the socket (no file, or a file no process serves).
struct NotRunning {};

// The replies, in the order of the requests; fewer than the requests when
// the instance stopped answering or `patience` ran out.
using InstanceAnswer = std::variant<std::vector<std::string>, NotRunning>;

InstanceAnswer askInstance(const std::filesystem::path& socket, const std::vector<instance::Request>& requests,
                           std::chrono::milliseconds patience);

}  // namespace zoriva
