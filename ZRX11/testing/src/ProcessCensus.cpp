/*
 * Reads this process's open file descriptors and the IDs of its child processes from /proc.
 */
#include "zoriva/x11/testing/ProcessCensus.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zoriva::x11::testing {

std::size_t openDescriptorCount() {
    // The count includes the descriptor the iterator itself holds open on /proc/self/fd while
    // listing, so comparing two counts cancels it out.
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                     std::filesystem::directory_iterator()));
}

// Each thread's children file lists the children that thread started, so the IDs of all threads
// are gathered. They are then sorted as text, so the result does not depend on thread order.
std::vector<std::string> childProcessIDs() {
    std::vector<std::string> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "children");
        std::string pid;
        while (file >> pid) found.push_back(pid);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace zoriva::x11::testing
