/*
 * Parses the base 128-byte EDID block into a vendor, model, serial and optional monitor name, or
 * into a refusal text. Input is checked for size, the fixed header and the block checksum before
 * any field is read; bytes past the first block are checked only for total length.
 */
#include "zoriva/topology/Edid.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

namespace {

constexpr std::size_t blockSize = 128;
// 256 blocks of 128 bytes, 32768 bytes in all.
constexpr std::size_t maximumSize = 256 * blockSize;
constexpr std::array<std::uint8_t, 8> header = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::array<std::size_t, 4> descriptorOffsets = {54, 72, 90, 108};
constexpr std::uint8_t nameTag = 0xFC;

// Reads the bytes from last to first, so {0x34, 0x12} gives 0x1234; more than four bytes would
// shift the first ones out.
std::uint32_t littleEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// A display descriptor starts with a zero pixel clock; its text runs to a
// line feed or the end of its 13 bytes.
std::optional<std::string> displayName(std::span<const std::uint8_t, blockSize> block) {
    for (const std::size_t offset : descriptorOffsets) {
        const auto descriptor = block.subspan(offset, 18);
        // Bytes 0 and 1 are the zero pixel clock and byte 3 is the tag; the text starts at byte 5,
        // leaving 13 bytes of an 18-byte descriptor.
        if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[3] != nameTag) continue;
        std::string text;
        for (const std::uint8_t byte : descriptor.subspan(5)) {
            if (byte == 0x0A) break;
            // Bytes outside printable ASCII are dropped, not replaced.
            if (byte >= 0x20 && byte < 0x7F) text.push_back(static_cast<char>(byte));
        }
        const auto last = text.find_last_not_of(' ');
        const auto first = text.find_first_not_of(' ');
        // The first descriptor carrying the name tag decides: an empty or all-space name gives
        // nullopt without looking at later descriptors.
        if (first == std::string::npos) return std::nullopt;
        return text.substr(first, last - first + 1);
    }
    return std::nullopt;
}

}  // namespace

EdidReading readEdid(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < blockSize) return {.refusal = "shorter than one 128-byte block"};
    if (bytes.size() > maximumSize) return {.refusal = "longer than 256 blocks"};
    const std::span<const std::uint8_t, blockSize> block = bytes.first<blockSize>();
    if (!std::equal(header.begin(), header.end(), block.begin())) return {.refusal = "no EDID header"};
    // All 128 bytes must sum to a multiple of 256.
    if (std::accumulate(block.begin(), block.end(), 0u) % 256 != 0) return {.refusal = "wrong checksum"};
    // The vendor is read big-endian from bytes 8 and 9, while model and serial are little-endian
    // from bytes 10 to 11 and 12 to 15.
    return {.identity = EdidIdentity{.vendor = std::uint32_t{block[8]} << 8 | block[9],
                                     .model = littleEndian(block.subspan(10, 2)),
                                     .serial = littleEndian(block.subspan(12, 4)),
                                     .name = displayName(block)}};
}

std::ostream& operator<<(std::ostream& out, const EdidIdentity& identity) {
    return out << "EdidIdentity(" << identity.vendor << "/" << identity.model << "/" << identity.serial << " "
               << OrNone{identity.name} << ")";
}

std::ostream& operator<<(std::ostream& out, const EdidReading& reading) {
    // The refusal is printed only when no identity was read.
    if (reading.identity) return out << *reading.identity;
    return out << "refused: " << reading.refusal;
}

}  // namespace zoriva
