// zoriva: the application's entry point. The display host is this same
// executable started again, so it is entered before anything else.
//
//   zoriva                           runs Zoriva; a second one brings the first forward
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
#include "ZorivaApplication.hpp"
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

int run(int argc, char** argv) {
    const zoriva::InstancePaths paths = zoriva::instancePaths();
    zoriva::InstanceClaim claim = zoriva::claimInstance(paths);
    if (auto* owned = std::get_if<zoriva::OwnedInstance>(&claim)) {
        return zoriva::ZorivaApplication::run(argc, argv, std::move(*owned));
    }
    if (std::holds_alternative<zoriva::RunningElsewhere>(claim)) {
        return zoriva::bringRunningInstanceForward(paths, std::cerr);
    }
    std::cerr << "zoriva: " << std::get<zoriva::ClaimFailure>(claim).reason << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    ZRVirtualDisplayHostRunIfRequested();

    if (argc < 2) return run(argc, argv);
    const std::string_view command = argv[1];
    if (command == "--diagnose") return diagnose(argc, argv);
    if (command == "--intent" && argc > 2) {
        const std::vector<std::string> tokens(argv + 2, argv + argc);
        return zoriva::runIntentCommand(tokens, zoriva::instancePaths(), std::cout, std::cerr);
    }
    return usage();
}
