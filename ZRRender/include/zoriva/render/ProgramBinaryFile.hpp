// The on-disk form of one linked program binary. A file is trusted only when
// its magic, version, key (driver renderer, driver version and shader source)
// and checksum all match and nothing is missing or left over; anything else
// reads as no file, so a stale, truncated or foreign cache is rebuilt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoriva {

struct ProgramBinaryFile {
    std::uint32_t format = 0;  // the driver's binary format enum
    std::vector<std::uint8_t> binary{};

    // The key a file is written under.
    static std::string key(std::string_view renderer, std::string_view version, std::string_view source);

    std::vector<std::uint8_t> encode(std::string_view key) const;
    static std::optional<ProgramBinaryFile> decode(const std::vector<std::uint8_t>& bytes,
                                                   std::string_view key);

    bool operator==(const ProgramBinaryFile&) const = default;
};

}  // namespace zoriva
