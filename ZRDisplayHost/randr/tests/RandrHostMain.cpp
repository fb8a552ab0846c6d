// The display host on RandR as the X11 tests start it: the same entry point
// `zoriva` enters first, over the platform `zoriva` links.
#include <cstdio>

#include "zoriva/host/RandrVirtualDisplayPlatform.hpp"
#include "zoriva/host/ZRVirtualDisplayHost.h"

namespace zoriva::host {

std::unique_ptr<VirtualDisplayPlatform> makeVirtualDisplayPlatform() { return makeRandrVirtualDisplayPlatform(); }

}  // namespace zoriva::host

int main() {
    ZRVirtualDisplayHostRunIfRequested();
    std::puts("not started as a display host");
    return 0;
}
