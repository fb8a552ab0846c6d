// The running application: the Qt event loop, the platform services on the
// session's X display, the Stage engine over them, and the instance channel
// that drives it from outside. It ends cleanly (outputs stopped, the virtual
// display's host ended, capture stopped, the state saved) on the `quit`
// intent, on SIGINT, SIGTERM or SIGHUP, and when the session manager ends the
// session; when the X server goes away it ends with one line and the state
// saved.
#pragma once

#include "InstanceClaim.hpp"

namespace zoriva {

struct ZorivaApplication {
    // Exit statuses besides 0.
    static constexpr int noDisplayStatus = 2;
    static constexpr int serverGoneStatus = 1;

    // Runs until Zoriva quits; returns the process's exit status.
    static int run(int argc, char** argv, OwnedInstance instance);
};

}  // namespace zoriva
