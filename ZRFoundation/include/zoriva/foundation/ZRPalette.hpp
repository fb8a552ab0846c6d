// The fixed colours of the application, all opaque.
#pragma once

#include <array>
#include <cstdint>

#include "zoriva/foundation/RGBA.hpp"

namespace zoriva {

struct ZRPalette {
    // One colour per display, chosen by its colour index.
    static constexpr std::array<RGBA, 4> identityColors{
        RGBA::hex(0x2B6DCB), RGBA::hex(0xB98918), RGBA::hex(0x27AB7C), RGBA::hex(0xAD4D83)};
    static constexpr std::array<RGBA, 4> identityOnLightColors = identityColors;

    static constexpr RGBA tally = RGBA::hex(0xFF453A);
    static constexpr RGBA tallyOnLight = RGBA::hex(0xE0291F);
    static constexpr RGBA stage = RGBA::hex(0x0A0B0E);
    static constexpr RGBA stageRaised = RGBA::hex(0x16181D);
    static constexpr RGBA stageLine = RGBA::hex(0x2A2E36);
    static constexpr RGBA stageInk = RGBA::hex(0xF3F4F6);
    static constexpr RGBA stageInkMuted = RGBA::hex(0xA3A8B1);
    static constexpr RGBA statusGood = RGBA::hex(0x34C47A);
    static constexpr RGBA statusWarn = RGBA::hex(0xFFB340);
    static constexpr RGBA statusBad = RGBA::hex(0xFF8377);

    // The identity colour for any index, negative ones included: the index
    // wraps onto the four colours (-1 is the last).
    static constexpr RGBA identity(std::int64_t index, bool onLight = false) {
        const auto wrapped = static_cast<std::size_t>(((index % 4) + 4) % 4);
        return onLight ? identityOnLightColors[wrapped] : identityColors[wrapped];
    }
};

}  // namespace zoriva
