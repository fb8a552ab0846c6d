// Where Zoriva's log goes. Zoriva logs to its standard error, so the running
// instance's descriptor 2 says where the lines end up: a file, a terminal,
// the session's journal (a socket), or nowhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zoriva {

// The target of the running instance's standard error as /proc names it
// ("/home/ana/.xsession-errors", "socket:[81723]"); none when no instance
// answers on `socket` or its descriptors cannot be read.
std::optional<std::string> runningInstanceLogTarget(const std::filesystem::path& socket);

// That target in words, for people.
std::string describeLogLocation(const std::optional<std::string>& target);

}  // namespace zoriva
