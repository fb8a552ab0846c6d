#include "ProcessSweep.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace zoriva::wayland::testing {

namespace {

struct Status {
    char state = 0;  // 'Z' once exited and not yet reaped
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
};

// From /proc/PID/stat: the command may hold spaces and parentheses, so the
// fields are read after its last ')'.
bool readStatus(pid_t pid, Status& status) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return false;
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) return false;
    std::istringstream fields(line.substr(end + 1));
    return bool(fields >> status.state >> status.parent >> status.group >> status.session);
}

std::map<pid_t, Status> allProcesses() {
    std::map<pid_t, Status> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        Status status;
        if (readStatus(pid_t(std::stol(name)), status)) found[pid_t(std::stol(name))] = status;
    }
    return found;
}

// Gone: no longer in /proc, or reaped here.
bool isGone(pid_t pid) {
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return true;
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// A process's pidfd turns readable when it ends, whoever its parent is, so
// the wait is for those events.
bool waitGone(std::vector<pid_t>& left, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        std::erase_if(left, isGone);
        if (left.empty()) return true;
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) return false;
        std::vector<pollfd> ends;
        for (const pid_t pid : left) {
            if (const int end = int(syscall(SYS_pidfd_open, pid, 0)); end >= 0) ends.push_back({end, POLLIN, 0});
        }
        // One that ended between the look and its pidfd is seen on the next look.
        if (ends.size() == left.size()) (void)poll(ends.data(), ends.size(), int(remaining.count()));
        for (const pollfd& end : ends) close(end.fd);
    }
}

}  // namespace

std::vector<pid_t> groupProcesses(pid_t group) {
    const std::map<pid_t, Status> processes = allProcesses();
    std::set<pid_t> found;
    for (const auto& [pid, status] : processes) {
        if (status.group == group) found.insert(pid);
    }
    // Descendants, until a pass adds none.
    for (std::size_t before = 0; before != found.size();) {
        before = found.size();
        for (const auto& [pid, status] : processes) {
            if (found.contains(status.parent)) found.insert(pid);
        }
    }
    return {found.begin(), found.end()};
}

std::vector<pid_t> adoptedStrays() {
    const pid_t self = getpid();
    const pid_t ownGroup = getpgrp();
    std::vector<pid_t> found;
    for (const auto& [pid, status] : allProcesses()) {
        if (status.parent != self) continue;
        if (status.session == pid || (status.state == 'Z' && status.group != ownGroup)) found.push_back(pid);
    }
    return found;
}

void endProcesses(const std::vector<pid_t>& processes, std::chrono::milliseconds grace) {
    std::vector<pid_t> left = processes;
    for (const pid_t pid : left) kill(pid, SIGTERM);
    if (waitGone(left, grace)) return;
    for (const pid_t pid : left) kill(pid, SIGKILL);
    waitGone(left, std::chrono::milliseconds(10000));
}

}  // namespace zoriva::wayland::testing
