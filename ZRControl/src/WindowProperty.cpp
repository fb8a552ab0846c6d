/*
 * Reads typed values out of a fetched X window property's raw bytes. items32 checks the type atom,
 * the 32-bit format and that enough bytes are present before copying them; firstItem and
 * frameExtents build on it. windowClass reads the 8-bit string layout of two NUL-separated names.
 */
#include "zoriva/control/WindowProperty.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zoriva {

namespace {

std::optional<std::vector<std::uint32_t>> items32(const WindowProperty& property,
                                                  std::uint32_t type, std::size_t count) {
    // Bytes beyond count items are ignored, and too few bytes give nullopt. memcpy copies into
    // aligned words in host byte order instead of casting the byte buffer.
    if (property.type != type || property.format != 32 || property.bytes.size() < count * 4)
        return std::nullopt;
    std::vector<std::uint32_t> items(count);
    std::memcpy(items.data(), property.bytes.data(), count * 4);
    return items;
}

}  // namespace

std::optional<std::uint32_t> firstItem(const WindowProperty& property, std::uint32_t type) {
    const auto items = items32(property, type, 1);
    if (!items)
        return std::nullopt;
    return items->front();
}

std::optional<std::array<std::uint32_t, 4>> frameExtents(const WindowProperty& property) {
    const auto items = items32(property, atom::cardinal, 4);
    if (!items)
        return std::nullopt;
    // Returns the first four cardinals in the order the property holds them.
    return std::array<std::uint32_t, 4>{(*items)[0], (*items)[1], (*items)[2], (*items)[3]};
}

// Skips the first name up to its NUL and returns the second, lower-cased; the second may run to
// the end of the buffer without a terminator. For example, "xterm\0XTerm\0" gives "xterm".
std::optional<std::string> windowClass(const WindowProperty& property) {
    if (property.type != atom::string || property.format != 8)
        return std::nullopt;
    const auto& bytes = property.bytes;
    const auto instanceEnd = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
    if (instanceEnd == bytes.end())
        return std::nullopt;
    const auto classEnd = std::find(instanceEnd + 1, bytes.end(), std::uint8_t(0));
    std::string name(instanceEnd + 1, classEnd);
    if (name.empty())
        return std::nullopt;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

}  // namespace zoriva
