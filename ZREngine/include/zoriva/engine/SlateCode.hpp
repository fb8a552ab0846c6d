// The short code the audience sees on the slate, so the presenter can tell
// viewers which Stage they are looking at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zoriva {

struct SlateCode {
    // No letters or digits that read alike (0/O, 1/I, 2/Z, 5/S, 8/B).
    static constexpr std::string_view alphabet = "ACDEFHJKLMNPRTUVWXY34679";
    static constexpr std::size_t length = 4;

    // Uniform over the whole 32-bit range.
    using RandomSource = std::function<std::uint32_t()>;

    // Each character drawn independently and uniformly from `alphabet`:
    // draws in the incomplete top block of the range are thrown away, so no
    // character is more likely than another.
    static std::string make(const RandomSource& random);
    // The system's random device.
    static RandomSource systemRandom();
};

}  // namespace zoriva
