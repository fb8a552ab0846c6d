// How the virtual display sink names the displays it makes: our vendor and
// product, a serial made from the canvas size, and the physical size of a
// 92 pixels-per-inch panel of that size.
#pragma once

#include <cstdint>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva::VirtualDisplayIdentity {

inline constexpr std::uint32_t vendorID = 0x5A52;
inline constexpr std::uint32_t productID = 0x5631;
// Set on the serial when a display of ours with the plain serial is still on line.
inline constexpr std::uint32_t alternateSerialBit = 0x80000000;
inline constexpr double refreshRate = 60;  // Hz

// The width in bits 16 to 30, the height in bits 0 to 15; the top bit clear.
std::uint32_t serialNumber(PixelSize canvas);
// Millimetres, rounded to whole ones.
Size physicalSize(PixelSize canvas);

}  // namespace zoriva::VirtualDisplayIdentity
