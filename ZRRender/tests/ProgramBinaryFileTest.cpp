/*
 * Checks that a program binary file round-trips through encode and decode under its key. It also
 * checks that the key changes when any one of its three inputs changes. Finally, decode must
 * refuse every damaged or mismatched byte sequence rather than return a file.
 */
#include <gtest/gtest.h>

#include "zoriva/render/ProgramBinaryFile.hpp"

namespace zoriva {
namespace {

const std::string key = ProgramBinaryFile::key("llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6", "void main() {}");
const ProgramBinaryFile file{.format = 0x1234, .binary = {1, 2, 3, 4, 5, 6, 7, 8, 9}};

TEST(ProgramBinaryFile, ReadsBackWhatWasWritten) {
    // The round trip must reproduce both the format and every binary byte.
    EXPECT_EQ(ProgramBinaryFile::decode(file.encode(key), key), file);
}

TEST(ProgramBinaryFile, KeyChangesWithDriverAndSource) {
    // The first two differ from key by one character, in the second and then the third argument.
    EXPECT_NE(key, ProgramBinaryFile::key("llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.7", "void main() {}"));
    EXPECT_NE(key, ProgramBinaryFile::key("llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6", "void main() { }"));
    EXPECT_NE(key, ProgramBinaryFile::key("AMD Radeon", "4.5 (Core Profile) Mesa 22.3.6", "void main() {}"));
}

TEST(ProgramBinaryFile, AnythingButAnIntactFileForThisKeyIsIgnored) {
    const std::vector<std::uint8_t> good = file.encode(key);
    struct Damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto flipped = [&](std::size_t at) {
        auto bytes = good;
        // Flips one bit of one byte, leaving the length unchanged.
        bytes[at] ^= 0x40;
        return bytes;
    };
    auto truncated = good;
    truncated.pop_back();
    auto extended = good;
    extended.push_back(0);
    const Damage damaged[] = {
        {"empty", {}},
        {"magic", flipped(0)},
        {"version", flipped(4)},
        {"key", flipped(12)},
        {"binary byte", flipped(good.size() - 3)},
        {"truncated", truncated},
        {"trailing byte", extended},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
    };
    for (const Damage& d : damaged) EXPECT_FALSE(ProgramBinaryFile::decode(d.bytes, key)) << d.name;
    // Intact bytes are still refused when decoded under a different key.
    EXPECT_FALSE(ProgramBinaryFile::decode(good, ProgramBinaryFile::key("other", "driver", "source")));
}

}  // namespace
}  // namespace zoriva
