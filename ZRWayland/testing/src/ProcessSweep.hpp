// Ends the processes a desk leaves behind it: the members of its process
// group, and their descendants that moved to a group of their own (a FUSE
// helper starts its own session). Read from /proc.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace zoriva::wayland::testing {

// The group's members and their descendants, sorted.
std::vector<pid_t> groupProcesses(pid_t group);

// Children of this process that a desk's processes left to it as a
// subreaper: those leading a session of their own (a FUSE helper), and
// exited ones outside this process's group. Other test helpers keep their
// children in the test's group and never start sessions.
std::vector<pid_t> adoptedStrays();

// SIGTERM to each, SIGKILL to those left after `grace`; returns once all are
// gone. This process reaps those that are its children, first or adopted as
// a subreaper; the others are reaped by their parents, or adopted when their
// parents end.
void endProcesses(const std::vector<pid_t>& processes, std::chrono::milliseconds grace);

}  // namespace zoriva::wayland::testing
