/*
 * Provides the C entry points that run the host inside the application's own binary when the
 * configuration variable is set, and that report why no virtual display can be made.
 */
#include "zoriva/host/ZRVirtualDisplayHost.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "zoriva/host/HostMain.hpp"
#include "zoriva/host/HostProcess.hpp"
#include "zoriva/host/VirtualDisplayPlatform.hpp"

extern "C" void ZRVirtualDisplayHostRunIfRequested(void) {
    const char* configuration = std::getenv(ZRVirtualDisplayHostEnvironmentKey);
    // An unset or empty variable leaves the caller to continue normally.
    if (configuration == nullptr || *configuration == '\0') return;
    ZRHostMain(configuration);
}

extern "C" const char* ZRVirtualDisplayUnavailabilityReason(void) {
    // The reason is computed once, on first call, and kept for the life of the process, so the
    // returned pointer stays valid.
    static const std::optional<std::string> reason =
        zoriva::host::makeVirtualDisplayPlatform()->unavailabilityReason();
    return reason ? reason->c_str() : nullptr;
}

extern "C" void ZRHostMain(const char* configuration) {
    int status = 0;
    {
        zoriva::host::PosixHostProcess process;
        // Destroyed before exiting, so the platform takes its display down.
        const auto platform = zoriva::host::makeVirtualDisplayPlatform();
        status = zoriva::host::runHost(configuration, *platform, process);
    }
    std::fflush(stdout);
    // _Exit skips atexit handlers and static destructors. Standard output is therefore flushed by
    // hand first, so the last protocol line is not lost.
    std::_Exit(status);
}
