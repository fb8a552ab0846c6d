// Where the running instance listens: /tmp/zoriva-UID/, one per user
// whatever the session says. Two sessions of one user, each with its own
// $XDG_RUNTIME_DIR, would otherwise run two instances, and the second's
// clean-up would take the first one's virtual display. $ZORIVA_INSTANCE_ROOT
// replaces /tmp for a demonstration or a test desk that must not meet the
// user's own Zoriva. The directory must belong to the user and be closed to
// everyone else, since anyone who can reach the socket can drive the Stage.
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

// `root` is $ZORIVA_INSTANCE_ROOT, none or empty when unset; a relative one
// is ignored.
InstancePaths instancePaths(const std::optional<std::string>& root, uid_t user);
// From this process's environment and user.
InstancePaths instancePaths();

// Creates the directory (mode 0700) when missing, and closes an existing one
// of ours to group and others. The reason, for a directory that cannot be
// used: not a directory (a symbolic link included), another owner, or a
// failed system call.
std::optional<std::string> prepareInstanceDirectory(const std::filesystem::path& directory);

}  // namespace zoriva
