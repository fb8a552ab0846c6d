// A Surface whose pixels live in ordinary memory, rows top to bottom with no
// padding; a new surface is transparent black. Taking the writable bytes
// counts as a change of content (the seed moves).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

class MemorySurface final : public Surface {
public:
    // A BGRA surface; a negative width or height is taken as 0.
    static std::shared_ptr<MemorySurface> make(std::int64_t width, std::int64_t height);
    // An opaque surface of one colour, 0xRRGGBB.
    static std::shared_ptr<MemorySurface> filled(std::int64_t width, std::int64_t height, std::uint32_t rgb);

    std::size_t bytesPerRow() const;
    std::span<std::uint8_t> bytes();
    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    std::optional<Pixels> pixels() const override;

private:
    MemorySurface(std::int64_t width, std::int64_t height);

    std::vector<std::uint8_t> m_bytes;
};

}  // namespace zoriva
