/*
 * Checks readEdid, which turns raw EDID bytes into an EdidReading holding either an identity
 * (vendor, model, serial and an optional monitor name) or a refusal string. Inputs come from
 * makeEdid and are then edited byte by byte. After each edit, fixChecksum restores the base
 * block's checksum, so a case fails only for the reason it is about.
 */
#include <gtest/gtest.h>

#include <functional>

#include "zoriva/topology/Edid.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

namespace zoriva {
namespace {

using x11::testing::makeEdid;

// Sets byte 127 so that all 128 bytes of the base block sum to a multiple of 256, as the EDID
// checksum requires. For example, if bytes 0 to 126 sum to 300, then 300 % 256 = 44, byte 127
// becomes 212 and the total is 512. The outer % 256 turns a sum already divisible by 256 into 0
// rather than 256. The vector must hold at least 128 bytes.
std::vector<std::uint8_t> fixChecksum(std::vector<std::uint8_t> bytes) {
    int sum = 0;
    for (int i = 0; i < 127; ++i) sum += bytes[i];
    bytes[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    return bytes;
}

TEST(EdidTest, ReadsTheIdentityOfAWellFormedBlock) {
    const auto bytes = makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 0x01020304, .name = "Studio 27"});
    // 0x10AC is "DEL" packed five bits per letter: D=4, E=5, L=12 gives 4·1024 + 5·32 + 12.
    EXPECT_EQ(readEdid(bytes), (EdidReading{.identity = EdidIdentity{
                                                .vendor = 0x10AC, .model = 0xA0B1, .serial = 0x01020304, .name = "Studio 27"}}));
    // Extension blocks follow the base block and do not change the identity.
    auto extended = bytes;
    // This adds two zero-filled 128-byte extension blocks; all-zero blocks also sum to zero, so
    // their checksums hold.
    extended.resize(256 + 128, 0);
    EXPECT_EQ(readEdid(extended).identity, readEdid(bytes).identity);
}

TEST(EdidTest, NameDescriptorEdges) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> edit;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"no name descriptor", [](auto&) {}, std::nullopt},
        {"thirteen characters, no line feed",
         [](auto& b) {
             // The four 18-byte descriptors start at bytes 54, 72, 90 and 108. Byte +3 is the tag,
             // with 0xFC marking a monitor name, and bytes +5 to +17 hold its 13 characters.
             b[108 + 3] = 0xFC;
             for (int i = 0; i < 13; ++i) b[108 + 5 + i] = static_cast<std::uint8_t>('A' + i);
         },
         "ABCDEFGHIJKLM"},
        {"padded with spaces", [](auto& b) {
             b[90 + 3] = 0xFC;
             // Only the first 13 characters are copied, so the array's terminating zero is not.
             // The leading and trailing spaces are dropped and the line feed ends the name.
             const char text[] = "  Wide  \n     ";
             for (int i = 0; i < 13; ++i) b[90 + 5 + i] = static_cast<std::uint8_t>(text[i]);
         }, "Wide"},
        {"control and high bytes dropped", [](auto& b) {
             b[72 + 3] = 0xFC;
             // 0x01, 0xFF and 0x7F are dropped, and the 0x0A line feed ends the name, so the
             // trailing X characters never appear.
             const std::uint8_t text[13] = {'A', 0x01, 0xFF, 'B', 0x7F, 'C', 0x0A, 'X', 'X', 'X', 'X', 'X', 'X'};
             for (int i = 0; i < 13; ++i) b[72 + 5 + i] = text[i];
         }, "ABC"},
        {"only spaces", [](auto& b) {
             b[72 + 3] = 0xFC;
             for (int i = 0; i < 13; ++i) b[72 + 5 + i] = ' ';
         }, std::nullopt},
        {"a timing descriptor is not a name", [](auto& b) {
             // A non-zero first byte makes this a detailed timing descriptor, so its 0xFC at +3 is
             // not read as a name tag.
             b[54] = 0x01;  // non-zero pixel clock
             b[54 + 3] = 0xFC;
             b[54 + 5] = 'Z';
         }, std::nullopt},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        auto bytes = makeEdid({.manufacturer = "ZRV", .product = 1});
        one.edit(bytes);
        // The edits leave the checksum stale; without fixChecksum every case would be refused, and
        // the ASSERT below would print that refusal instead.
        const EdidReading reading = readEdid(fixChecksum(bytes));
        ASSERT_TRUE(reading.identity) << reading.refusal;
        EXPECT_EQ(reading.identity->name, one.name);
    }
}

TEST(EdidTest, RefusesBlocksThatAreNotWholeAndWellFormed) {
    const auto good = makeEdid({.manufacturer = "DEL", .product = 7, .serial = 9, .name = "Fine"});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* refusal;
    };
    auto badChecksum = good;
    // Flips one bit without fixing the checksum, so the header stays intact and only the sum is
    // wrong.
    badChecksum[20] ^= 0x40;
    auto badHeader = fixChecksum(good);
    // Byte 0 belongs to the fixed eight-byte EDID header. The checksum is fixed again so that the
    // header check is the only one that can fail.
    badHeader[0] = 0x01;
    badHeader = fixChecksum(badHeader);
    auto huge = good;
    // 65536 bytes make 512 blocks, past the 256-block limit, even though the first block is still
    // good.
    huge.resize(64 * 1024, 0xAB);
    const Case cases[] = {
        {"empty", {}, "shorter than one 128-byte block"},
        {"three bytes", {0x00, 0xFF, 0xFF}, "shorter than one 128-byte block"},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 127), "shorter than one 128-byte block"},
        {"wrong checksum", badChecksum, "wrong checksum"},
        {"wrong header", badHeader, "no EDID header"},
        {"64 KiB", huge, "longer than 256 blocks"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // A refusal carries no identity, so the whole reading must equal one that holds just the
        // message.
        EXPECT_EQ(readEdid(one.bytes), (EdidReading{.refusal = one.refusal}));
    }
}

}  // namespace
}  // namespace zoriva
