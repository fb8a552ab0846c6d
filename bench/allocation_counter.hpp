// Counts heap allocations made by this process, for benchmarks that report
// allocations per operation.
#pragma once

#include <cstddef>

namespace zoriva::bench {

// Allocations made since the process started.
std::size_t allocations();

}  // namespace zoriva::bench
