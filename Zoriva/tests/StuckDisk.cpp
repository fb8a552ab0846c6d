// Preloaded into a program under test, makes its disk stop answering the way
// a stalled network home does: fsync and fdatasync wait for as long as the
// file that ZORIVA_STUCK_DISK_GATE names exists, then do their work.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void waitAtGate() {
    const char* gate = std::getenv("ZORIVA_STUCK_DISK_GATE");
    if (gate == nullptr) return;
    while (::access(gate, F_OK) == 0) ::usleep(1000);
}

using Sync = int (*)(int);

Sync next(const char* name) { return reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" int fsync(int descriptor) {
    waitAtGate();
    static const Sync real = next("fsync");
    return real(descriptor);
}

extern "C" int fdatasync(int descriptor) {
    waitAtGate();
    static const Sync real = next("fdatasync");
    return real(descriptor);
}
