// The identity a monitor reports in its EDID base block: manufacturer,
// product code, serial number and the display-name descriptor. EDID bytes
// come from hardware and are outside input: anything but a whole, well-formed
// base block is refused with a reason, never read in part.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace zoriva {

struct EdidIdentity {
    std::uint32_t vendor = 0;  // the packed three-letter manufacturer id, as its 16-bit number
    std::uint32_t model = 0;   // the product code
    std::uint32_t serial = 0;  // 0 when the monitor reports none
    std::optional<std::string> name{};  // printable ASCII, trimmed; none without a name descriptor

    bool operator==(const EdidIdentity&) const = default;
};

struct EdidReading {
    std::optional<EdidIdentity> identity{};
    std::string refusal{};  // why there is no identity, when there is none

    bool operator==(const EdidReading&) const = default;
};

// Reads the base block (the first 128 bytes). Refused: fewer than 128
// bytes, more than 256 blocks' worth, a wrong header or a wrong checksum.
EdidReading readEdid(std::span<const std::uint8_t> bytes);

std::ostream& operator<<(std::ostream& out, const EdidIdentity& identity);
std::ostream& operator<<(std::ostream& out, const EdidReading& reading);

}  // namespace zoriva
