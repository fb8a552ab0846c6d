// A display host for process tests: the real entry point over the fake
// window system. ZORIVA_FAKE_DISPLAY picks failures: "unavailable", "refuse"
// (creation fails) or "hang" (creation never returns, so input goes unread).
// Taking the display down writes "display N removed" on standard output.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "FakeVirtualDisplayPlatform.hpp"
#include "zoriva/host/ZRVirtualDisplayHost.h"

namespace zoriva::host {

std::unique_ptr<VirtualDisplayPlatform> makeVirtualDisplayPlatform() {
    auto platform = std::make_unique<FakeVirtualDisplayPlatform>();
    const char* knobs = std::getenv("ZORIVA_FAKE_DISPLAY");
    const std::string_view mode = knobs == nullptr ? "" : knobs;
    if (mode == "unavailable") platform->unavailable = "no virtual displays in this session";
    if (mode == "refuse") platform->createError = "the window server refused to create the display";
    platform->hangsOnCreate = mode == "hang";
    platform->onRemoved = [](std::uint32_t display) { std::printf("display %u removed\n", display); };
    return platform;
}

}  // namespace zoriva::host

int main() {
    ZRVirtualDisplayHostRunIfRequested();
    std::puts("not started as a display host");
    return 0;
}
