// The display host's platform in `zoriva`: RandR monitors on $DISPLAY.
#include "zoriva/host/RandrVirtualDisplayPlatform.hpp"

namespace zoriva::host {

std::unique_ptr<VirtualDisplayPlatform> makeVirtualDisplayPlatform() { return makeRandrVirtualDisplayPlatform(); }

}  // namespace zoriva::host
