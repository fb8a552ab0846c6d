// The command line's way into the running instance:
//
//   zoriva --intent TOKEN [TOKEN…]   hand intents to the Stage, one line of
//                                    output per token
//   zoriva                           (a second one) bring the first forward
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "InstanceDirectory.hpp"

namespace zoriva {

struct IntentCommandStatus {
    static constexpr int applied = 0;     // every token was applied
    static constexpr int refused = 1;     // the instance refused a token or stopped answering
    static constexpr int notAnIntent = 2; // a token does not parse; nothing was sent
    static constexpr int notRunning = 3;  // no instance is running
};

inline constexpr std::chrono::milliseconds instancePatience{5000};
// An intent is answered with its outcome: a goLive waits for the output's
// first picture, and a virtual display may take 16 s to start or give up.
inline constexpr std::chrono::milliseconds intentPatience{30000};

// Checks every token before sending any; prints "TOKEN: applied",
// "TOKEN: refused (REASON)" or "TOKEN: no answer" per token on `out`, each
// once the running instance knows what came of it.
int runIntentCommand(const std::vector<std::string>& tokens, const InstancePaths& paths, std::ostream& out,
                     std::ostream& errors);

// For a second instance, which lost the instance lock: the first may hold
// it without listening yet, so a missing socket is tried again for a moment.
// 0 when the running instance came forward, which it says on `errors`.
int bringRunningInstanceForward(const InstancePaths& paths, std::ostream& errors);

}  // namespace zoriva
