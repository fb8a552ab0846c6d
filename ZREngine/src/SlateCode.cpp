/*
 * Builds slate codes by rejection sampling from a 32-bit random source, and wraps the system
 * random device as such a source.
 */
#include "zoriva/engine/SlateCode.hpp"

#include <limits>
#include <memory>
#include <random>

namespace zoriva {

namespace {

constexpr std::uint64_t range = std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 1;
// The largest multiple of the alphabet's size that fits the range.
constexpr std::uint64_t acceptedBelow = range - range % SlateCode::alphabet.size();

// With 24 characters, 2^32 % 24 = 16, so the top 16 draws are thrown away and drawn again.
char character(const SlateCode::RandomSource& random) {
    for (;;) {
        const std::uint64_t draw = random();
        if (draw < acceptedBelow) return SlateCode::alphabet[draw % SlateCode::alphabet.size()];
    }
}

}  // namespace

std::string SlateCode::make(const RandomSource& random) {
    std::string code;
    code.reserve(length);
    for (std::size_t i = 0; i < length; ++i) code.push_back(character(random));
    return code;
}

SlateCode::RandomSource SlateCode::systemRandom() {
    // Held by shared_ptr, so every copy of the returned function draws from one device.
    auto device = std::make_shared<std::random_device>();
    return [device] { return static_cast<std::uint32_t>((*device)()); };
}

}  // namespace zoriva
