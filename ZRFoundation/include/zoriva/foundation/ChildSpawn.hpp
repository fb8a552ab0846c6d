// Starting a program as a child process: how the application starts its
// display host, and how the tests start hosts and servers. Between fork and
// exec the child makes only async-signal-safe calls, so a program with
// threads may start one; a program that cannot be executed is reported at
// once, with the error that stopped it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zoriva {

// A pipe whose ends are closed on exec and by the destructor; an end reads -1
// once closed or released.
class Pipe {
public:
    // Throws std::system_error when the system has no pipe to give.
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return m_read; }
    int writeEnd() const { return m_write; }
    void closeRead();
    void closeWrite();
    // Hands the end over; the caller closes it.
    int releaseRead();
    int releaseWrite();

private:
    int m_read = -1;
    int m_write = -1;
};

// This process's environment with each "NAME=value" of `variables` set,
// replacing a variable of the same name, and without the variables `unset`
// names.
std::vector<std::string> environmentWith(const std::vector<std::string>& variables,
                                         const std::vector<std::string>& unset = {});

struct SpawnRequest {
    std::vector<std::string> arguments{};    // arguments[0]: the program, a path or a name looked up in PATH
    std::vector<std::string> environment{};  // the child's whole environment
    int input = -1;                          // standard input; -1: /dev/null
    int output = -1;                         // standard output; -1: this process's
    int errors = -1;                         // standard error; -1: this process's
    int keepDescriptor = -1;                 // passed on to the child as descriptor 3
    // -1 keeps this process's group; 0 makes one led by the child; a group
    // id joins that group, so one signal reaches every member.
    pid_t processGroup = -1;
    // SIGTERM reaches the child when the thread that started it ends, so a
    // crashed test leaves nothing behind.
    bool endsWithStarter = false;
};

struct SpawnedChild {
    pid_t pid = -1;  // -1 when the program could not be started
    int error = 0;   // the errno value that stopped it
};

// Starts the child with no signal blocked; the caller reaps it.
SpawnedChild spawnChild(const SpawnRequest& request);

// Waits up to `patience` (negative: for as long as it takes) for the child
// `pid` to end, and reaps it: its status as waitpid gives it, or none when it
// had not ended by then.
std::optional<int> awaitExit(pid_t pid, std::chrono::milliseconds patience);

}  // namespace zoriva
