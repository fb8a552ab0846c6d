/*
 * Builds a 128-byte EDID block for tests from a manufacturer code, product, serial and optional
 * monitor name. It fills the fixed header, the version, the descriptor tags and a closing
 * checksum, and packedManufacturer gives callers the same three-letter code as a number.
 */
#include "zoriva/x11/testing/TestEdid.hpp"

#include <algorithm>
#include <numeric>

namespace zoriva::x11::testing {

std::uint16_t packedManufacturer(const std::string& letters) {
    std::uint16_t packed = 0;
    // Each letter takes five bits, with A as 1: "DEL" gives 4<<10 | 5<<5 | 12 = 0x10AC. Only the
    // first three letters count, and an empty string gives 0.
    for (const char letter : letters.substr(0, 3)) packed = static_cast<std::uint16_t>((packed << 5) | ((letter - 'A' + 1) & 0x1F));
    return packed;
}

std::vector<std::uint8_t> makeEdid(const EdidFields& wanted) {
    std::vector<std::uint8_t> block(128, 0);
    // Bytes 0 to 7 form the header 00 FF FF FF FF FF FF 00; the vector starts zeroed, so only the
    // middle six are set.
    std::fill(block.begin() + 1, block.begin() + 7, 0xFF);
    const std::uint16_t manufacturer = packedManufacturer(wanted.manufacturer);
    // The manufacturer goes high byte first, while product and serial below go low byte first.
    block[8] = static_cast<std::uint8_t>(manufacturer >> 8);
    block[9] = static_cast<std::uint8_t>(manufacturer);
    block[10] = static_cast<std::uint8_t>(wanted.product);
    block[11] = static_cast<std::uint8_t>(wanted.product >> 8);
    for (int i = 0; i < 4; ++i) block[12 + i] = static_cast<std::uint8_t>(wanted.serial >> (8 * i));
    block[18] = 1;  // version 1.4
    block[19] = 4;
    // Descriptors 2 to 4 hold no timings; an unused one is a dummy (tag 0x10).
    for (int offset : {72, 90, 108}) block[offset + 3] = 0x10;
    if (wanted.name) {
        // The name fills the fourth descriptor at 108 with tag 0xFC at its byte 3 and up to 13
        // characters from its byte 5, padded with spaces. A shorter name is ended with a line
        // feed, so "Studio" puts 0x0A at 119.
        std::uint8_t* name = &block[108];
        name[3] = 0xFC;
        std::fill(name + 5, name + 18, ' ');
        const std::string text = wanted.name->substr(0, 13);
        std::copy(text.begin(), text.end(), name + 5);
        if (text.size() < 13) name[5 + text.size()] = 0x0A;
    }
    const int sum = std::accumulate(block.begin(), block.end() - 1, 0);
    // Byte 127 makes all 128 bytes sum to a multiple of 256: a sum of 0x1234 leaves 0x34, so the
    // byte is 0xCC. The outer % 256 turns 256 into 0 when the sum already fits.
    block[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    return block;
}

}  // namespace zoriva::x11::testing
