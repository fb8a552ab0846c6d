// A window property as the X server returned it, and readers that take only
// what a well-formed property of the expected type holds. Properties are set
// by other clients, so a wrong type, format or length gives none, never a
// read past the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zoriva {

// The predefined atoms the readers check types against.
namespace atom {
inline constexpr std::uint32_t cardinal = 6;
inline constexpr std::uint32_t string = 31;
inline constexpr std::uint32_t window = 33;
}  // namespace atom

struct WindowProperty {
    std::uint32_t type = 0;
    std::uint8_t format = 0;  // bits per item: 8, 16 or 32
    std::vector<std::uint8_t> bytes{};

    bool operator==(const WindowProperty&) const = default;
};

// The first 32-bit item of a property of `type` (a WINDOW or a CARDINAL).
std::optional<std::uint32_t> firstItem(const WindowProperty& property, std::uint32_t type);

// _NET_FRAME_EXTENTS: left, right, top and bottom, in pixels.
std::optional<std::array<std::uint32_t, 4>> frameExtents(const WindowProperty& property);

// The class half of WM_CLASS ("instance\0class\0"), lower-cased.
std::optional<std::string> windowClass(const WindowProperty& property);

}  // namespace zoriva
