// EDID bytes come from monitors: any input must give an identity or a
// refusal, never a crash or a read past the end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "zoriva/topology/Edid.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zoriva::EdidReading reading = zoriva::readEdid(std::span<const std::uint8_t>(data, size));
    if (reading.identity.has_value() == !reading.refusal.empty()) __builtin_trap();
    if (reading.identity && reading.identity->name && reading.identity->name->size() > 13) __builtin_trap();
    return 0;
}
