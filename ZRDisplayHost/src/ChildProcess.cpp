/*
 * Creates close-on-exec pipes and starts a program with posix_spawn, wiring two given descriptors
 * to its standard input and output. The child gets this process's environment with chosen
 * variables replaced or added. Pipe owns both ends and closes whichever it still holds when
 * destroyed; releaseRead and releaseWrite hand an end to the caller, and the destructor then
 * leaves it alone.
 */
#include "zoriva/host/ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

extern char** environ;

namespace zoriva::host {

namespace {

// An entry without '=' counts as wholly its name, because find returns npos and substr then takes
// the whole string.
std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// Builds a null-terminated pointer array for argv or envp. The reference is non-const so data()
// yields char*. The pointers stay valid only while `texts` is alive and unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

Pipe::Pipe() {
    int ends[2];
    // With O_CLOEXEC neither end leaks into a spawned child unless a dup2 action copies it onto a
    // standard descriptor; the copy does not keep the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    m_read = ends[0];
    m_write = ends[1];
}

Pipe::~Pipe() {
    closeRead();
    closeWrite();
}

void Pipe::closeRead() {
    if (m_read >= 0) close(m_read);
    m_read = -1;
}

void Pipe::closeWrite() {
    if (m_write >= 0) close(m_write);
    m_write = -1;
}

// After this, ownership of the descriptor passes to the caller; closeRead and the destructor see
// -1 and close nothing.
int Pipe::releaseRead() { return std::exchange(m_read, -1); }

int Pipe::releaseWrite() { return std::exchange(m_write, -1); }

std::vector<std::string> environmentWith(const std::vector<std::string>& variables) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        // An inherited entry is dropped when any requested variable shares its name. For example,
        // DISPLAY=:5 in `variables` replaces the inherited DISPLAY rather than duplicating it.
        // Requested variables are appended after the kept entries, in their given order.
        for (const std::string& variable : variables) replaced = replaced || nameOf(variable) == nameOf(text);
        if (!replaced) entries.push_back(text);
    }
    entries.insert(entries.end(), variables.begin(), variables.end());
    return entries;
}

SpawnedChild spawnChild(const std::string& program, const std::vector<std::string>& arguments,
                        std::vector<std::string> environment, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with an empty signal mask, so signals blocked in this process are not
    // blocked in the program it runs.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    // argv[0] is the program path itself, followed by the given arguments.
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    SpawnedChild child;
    // posix_spawn reports failure through its return value, not errno. The two pointer arrays are
    // temporaries that last until the end of this statement, which covers the call.
    child.error = posix_spawn(&child.pid, program.c_str(), &actions, &attributes,
                              pointers(argumentTexts).data(), pointers(environment).data());
    // A failed spawn yields pid -1, so a caller never signals or waits on a leftover value.
    if (child.error != 0) child.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

}  // namespace zoriva::host
