// A Surface whose pixels live in ordinary memory, rows top to bottom with no
// padding; a new surface is transparent black.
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

    std::size_t bytesPerRow() const;
    std::span<std::uint8_t> bytes() { return m_bytes; }
    std::span<const std::uint8_t> bytes() const { return m_bytes; }

private:
    MemorySurface(std::int64_t width, std::int64_t height);

    std::vector<std::uint8_t> m_bytes;
};

}  // namespace zoriva
