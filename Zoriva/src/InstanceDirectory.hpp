// Where the running instance listens: $XDG_RUNTIME_DIR/zoriva/, or
// /tmp/zoriva-UID/ when the session has no runtime directory. The directory
// must belong to the user and be closed to everyone else, since anyone who
// can reach the socket can drive the Stage.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zoriva {

struct InstancePaths {
    std::filesystem::path directory;
    std::filesystem::path socket;  // the local socket the instance listens on
    std::filesystem::path lock;    // held by the running instance for its whole life

    bool operator==(const InstancePaths&) const = default;
};

// `runtimeDirectory` is $XDG_RUNTIME_DIR, none or empty when unset; a
// relative one is ignored, as the XDG rules say.
InstancePaths instancePaths(const std::optional<std::string>& runtimeDirectory, uid_t user);
// From this process's environment and user.
InstancePaths instancePaths();

// Creates the directory (mode 0700) when missing, and closes an existing one
// of ours to group and others. The reason, for a directory that cannot be
// used: not a directory (a symbolic link included), another owner, or a
// failed system call.
std::optional<std::string> prepareInstanceDirectory(const std::filesystem::path& directory);

}  // namespace zoriva
