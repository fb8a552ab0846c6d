// Starting a program as a child whose standard input and output are pipes:
// how the application starts a display host, and how the host's own process
// tests start one.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zoriva::host {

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
// replacing a variable of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& variables);

struct SpawnedChild {
    pid_t pid = -1;  // -1 when the program could not be started
    int error = 0;   // the errno value that stopped it
};

// Starts `program` with `arguments` (after the program itself) and
// `environment`, `input` as its standard input and `output` as its standard
// output, and no signal blocked.
SpawnedChild spawnChild(const std::string& program, const std::vector<std::string>& arguments,
                        std::vector<std::string> environment, int input, int output);

}  // namespace zoriva::host
