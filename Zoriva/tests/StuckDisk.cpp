// Preloaded into a program under test, makes its disk stop answering the way
// a stalled network home does: fsync and fdatasync wait for as long as the
// file that ZORIVA_STUCK_DISK_GATE names exists, then do their work.
#include <dlfcn.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Blocks on the removals in the gate's folder; the folder is watched before
// the gate is looked at, so a removal in between is not missed.
void waitAtGate() {
    const char* gate = std::getenv("ZORIVA_STUCK_DISK_GATE");
    if (gate == nullptr) return;
    const std::string path(gate);
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int removals = ::inotify_init1(IN_CLOEXEC);
    if (removals < 0) return;
    if (::inotify_add_watch(removals, folder.c_str(), IN_DELETE | IN_MOVED_FROM) >= 0) {
        alignas(inotify_event) char events[4096];
        while (::access(gate, F_OK) == 0 && ::read(removals, events, sizeof events) > 0) {
        }
    }
    ::close(removals);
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
