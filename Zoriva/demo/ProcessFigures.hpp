// What a running process costs, read from /proc, for the soak and the live
// benchmark.
#pragma once

#include <sys/types.h>

namespace zoriva {

// Resident memory in kB, or -1 when the process cannot be read.
long residentKilobytes(pid_t process);

}  // namespace zoriva
