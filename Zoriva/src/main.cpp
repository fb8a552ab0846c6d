// zoriva: the application's entry point. The display host is this same
// executable started again, so it is entered before anything else.
//
//   zoriva                           a second one brings the first forward
//   zoriva --diagnose [--json]       what Zoriva sees, then exit
//   zoriva --intent TOKEN [TOKEN…]   hand intents to the running instance
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Diagnosis.hpp"
#include "InstanceClaim.hpp"
#include "IntentCommand.hpp"
#include "zoriva/host/ZRVirtualDisplayHost.h"

namespace {

constexpr int usageStatus = 64;

int usage() {
    std::cerr << "usage: zoriva --diagnose [--json]\n"
                 "       zoriva --intent TOKEN [TOKEN...]\n";
    return usageStatus;
}

int diagnose(int argc, char** argv) {
    bool json = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--json") return usage();
        json = true;
    }
    return zoriva::runDiagnose(json, std::cout, std::cerr);
}

int run() {
    const zoriva::InstancePaths paths = zoriva::instancePaths();
    const zoriva::InstanceClaim claim = zoriva::claimInstance(paths);
    if (std::holds_alternative<zoriva::RunningElsewhere>(claim)) {
        return zoriva::bringRunningInstanceForward(paths, std::cerr);
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    ZRVirtualDisplayHostRunIfRequested();

    if (argc < 2) return run();
    const std::string_view command = argv[1];
    if (command == "--diagnose") return diagnose(argc, argv);
    if (command == "--intent" && argc > 2) {
        const std::vector<std::string> tokens(argv + 2, argv + argc);
        return zoriva::runIntentCommand(tokens, zoriva::instancePaths(), std::cout, std::cerr);
    }
    return usage();
}
