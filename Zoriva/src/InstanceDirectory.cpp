/*
 * Works out the per-user instance directory and its two files. It also makes sure that directory
 * exists, is a real directory owned by this user, and has mode 0700 before anything is put in it.
 */
#include "InstanceDirectory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zoriva {

namespace {

constexpr mode_t privateDirectoryMode = 0700;

std::string failure(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

InstancePaths instancePaths(const std::optional<std::string>& root, uid_t user) {
    // An empty root is not absolute, so it falls back to /tmp like an unset one. Root "/run/t"
    // with user 1000 gives /run/t/zoriva-1000/instance.sock.
    const bool usable = root && std::filesystem::path(*root).is_absolute();
    const std::filesystem::path directory =
        (usable ? std::filesystem::path(*root) : std::filesystem::path("/tmp")) / ("zoriva-" + std::to_string(user));
    return {.directory = directory, .socket = directory / "instance.sock", .lock = directory / "instance.lock"};
}

InstancePaths instancePaths() {
    const char* root = std::getenv("ZORIVA_INSTANCE_ROOT");
    return instancePaths(root ? std::optional<std::string>(root) : std::nullopt, ::getuid());
}

std::optional<std::string> prepareInstanceDirectory(const std::filesystem::path& directory) {
    // EEXIST is accepted here; the lstat below decides whether the thing that exists is usable.
    if (::mkdir(directory.c_str(), privateDirectoryMode) != 0 && errno != EEXIST) {
        return failure("Could not create", directory);
    }
    struct stat status {};
    // lstat does not follow links, so a symbolic link to a directory fails S_ISDIR instead of
    // being used.
    if (::lstat(directory.c_str(), &status) != 0) return failure("Could not inspect", directory);
    if (!S_ISDIR(status.st_mode)) return directory.string() + " is not a directory";
    if (status.st_uid != ::getuid()) return directory.string() + " belongs to another user";
    // Only the permission bits are compared, and chmod runs only when they differ from 0700.
    if ((status.st_mode & 0777) != privateDirectoryMode && ::chmod(directory.c_str(), privateDirectoryMode) != 0) {
        return failure("Could not close", directory);
    }
    return std::nullopt;
}

}  // namespace zoriva
