// The display host's rules: read the configuration, make the display, wait
// for it, park it, report READY and serve ARRANGE lines until QUIT or the end
// of input. Returns the exit status:
//   0  probe answered, QUIT or end of input, parent gone, output broken
//   2  configuration not an object, unknown mode
//   3  the window system ended the display (through HostProcess::exitNow)
//   4  the display could not be made
//   5  the display did not come on line within 3000 ms
#pragma once

#include <string>
#include <string_view>

#include "zoriva/host/HostProcess.hpp"
#include "zoriva/host/VirtualDisplayPlatform.hpp"

namespace zoriva::host {

int runHost(std::string_view configuration, VirtualDisplayPlatform& platform,
            HostProcess& process);

// Free text made safe for one protocol field: spaces and newlines become "_".
std::string protocolText(std::string_view text);

}  // namespace zoriva::host
