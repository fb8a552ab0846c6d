// Well-formed 128-byte EDID base blocks for tests, as a monitor's firmware
// would report them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zoriva::x11::testing {

struct EdidFields {
    std::string manufacturer = "ZRV";  // three letters A-Z
    std::uint16_t product = 0;
    std::uint32_t serial = 0;
    std::optional<std::string> name{};  // the display-name descriptor, up to 13 characters
};

// The block with a correct checksum.
std::vector<std::uint8_t> makeEdid(const EdidFields& wanted);
// The manufacturer letters packed as EDID stores them (5 bits each, big-endian).
std::uint16_t packedManufacturer(const std::string& letters);

}  // namespace zoriva::x11::testing
