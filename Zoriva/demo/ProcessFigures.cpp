/*
 * Reads a process's resident memory in kB from the VmRSS line of /proc/PID/status; returns -1 when
 * absent.
 */
#include "ProcessFigures.hpp"

#include <fstream>
#include <string>

namespace zoriva {

long residentKilobytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace zoriva
