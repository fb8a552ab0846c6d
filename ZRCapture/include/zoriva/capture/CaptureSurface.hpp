// A captured frame's pixels: BGRA rows, top to bottom, without padding, in
// memory the X server wrote (a shared-memory segment, or plain memory where
// the server cannot share any). A stream reads frame after frame into the
// same surface once no one uses it; its seed tells the frames apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

class CaptureSurface final : public Surface {
public:
    // `memory` keeps `bytes` alive; `bytes` holds at least width × height × 4 bytes.
    static std::shared_ptr<CaptureSurface> make(std::int64_t width, std::int64_t height,
                                                std::shared_ptr<const void> memory, std::uint8_t* bytes);

    std::size_t bytesPerRow() const { return std::size_t(width()) * 4; }
    std::span<const std::uint8_t> bytes() const { return {m_bytes, bytesPerRow() * std::size_t(height())}; }
    std::optional<Pixels> pixels() const override { return Pixels{bytes(), bytesPerRow()}; }

    // The memory, shared by every surface made on it.
    const std::shared_ptr<const void>& memory() const { return m_memory; }

private:
    CaptureSurface(std::int64_t width, std::int64_t height, std::shared_ptr<const void> memory,
                   std::uint8_t* bytes);

    std::shared_ptr<const void> m_memory;
    std::uint8_t* m_bytes;
};

}  // namespace zoriva
