// Protocol lines from both sides on arbitrary input: what the application
// reads from the host, and the ARRANGE lines the host reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zoriva/host/HostArrangement.hpp"
#include "zoriva/sinks/VirtualDisplayHostProtocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace protocol = zoriva::VirtualDisplayHostProtocol;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto line = protocol::parse(text)) {
        if (line->keyword.empty()) std::abort();
        if (const auto ready = protocol::ready(*line); ready && ready->displayID == 0) std::abort();
        (void)protocol::arranged(*line);
    }
    (void)protocol::pair(text, 'x');
    (void)protocol::pair(text, ',');
    if (const auto arrangement = zoriva::host::parseArrangeCommand(text)) {
        if (arrangement->pins.size() > zoriva::host::HostArrangement::maximumPins) std::abort();
    }
    return 0;
}
