// zoriva: the application's entry point. The display host is this same
// executable started again, so it is entered before anything else.
//
//   zoriva --diagnose [--json]   what Zoriva sees, then exit
#include <cstring>
#include <iostream>
#include <string_view>

#include "Diagnosis.hpp"
#include "zoriva/host/ZRVirtualDisplayHost.h"

namespace {

constexpr int usageStatus = 64;

int usage() {
    std::cerr << "usage: zoriva --diagnose [--json]\n";
    return usageStatus;
}

}  // namespace

int main(int argc, char** argv) {
    ZRVirtualDisplayHostRunIfRequested();

    bool diagnose = false;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--diagnose") {
            diagnose = true;
        } else if (argument == "--json") {
            json = true;
        } else {
            return usage();
        }
    }
    if (!diagnose) return usage();
    return zoriva::runDiagnose(json, std::cout, std::cerr);
}
