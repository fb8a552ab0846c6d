// An _XSETTINGS_SETTINGS property as a settings daemon writes it, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zoriva::testing {

using XSetting = std::pair<std::string, std::variant<std::int32_t, std::string>>;

// The layout is a byte-order byte (1 for big-endian), three zero bytes, serial 7 and the count.
// Each setting then has a type byte (0 for integer, 1 for string), a zero byte, a 2-byte name
// length, the padded name and a zero last-change serial. Last comes the integer, or the string's
// length and its padded text.
inline std::vector<std::uint8_t> xsettingsBytes(const std::vector<XSetting>& settings, bool bigEndian) {
    std::vector<std::uint8_t> bytes;
    // Writes the low `width` bytes of value in the chosen order. For example, 0x01020304 at width
    // 4, little-endian, gives 04 03 02 01.
    const auto number = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes.push_back(std::uint8_t(value >> shift));
        }
    };
    // Pads the whole buffer to a multiple of 4. Every field before the string keeps that
    // alignment, so this pads just the string.
    const auto text = [&](const std::string& value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    };
    bytes.push_back(bigEndian ? 1 : 0);
    bytes.insert(bytes.end(), 3, 0);
    number(7, 4);  // serial
    number(std::uint32_t(settings.size()), 4);
    for (const auto& [name, value] : settings) {
        bytes.push_back(std::holds_alternative<std::int32_t>(value) ? 0 : 1);
        bytes.push_back(0);
        number(std::uint32_t(name.size()), 2);
        text(name);
        number(0, 4);  // last change serial
        if (const auto* integer = std::get_if<std::int32_t>(&value)) {
            number(std::uint32_t(*integer), 4);
        } else {
            number(std::uint32_t(std::get<std::string>(value).size()), 4);
            text(std::get<std::string>(value));
        }
    }
    return bytes;
}

}  // namespace zoriva::testing
