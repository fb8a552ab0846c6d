// The interface's status colours, drawn from the fixed palette.
#pragma once

#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/foundation/ZRPalette.hpp"

namespace zoriva::ZRTone {

inline constexpr RGBA statusGood = ZRPalette::statusGood;
inline constexpr RGBA statusWarn = ZRPalette::statusWarn;
inline constexpr RGBA inkMuted = ZRPalette::stageInkMuted;

}  // namespace zoriva::ZRTone
