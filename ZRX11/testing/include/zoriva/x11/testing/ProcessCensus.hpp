// What this process holds, for soak tests that must end where they began.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zoriva::x11::testing {

std::size_t openDescriptorCount();
// The process ids of this process's children, across all its threads, sorted.
std::vector<std::string> childProcessIDs();

}  // namespace zoriva::x11::testing
