// A reference-counted image shared between capture, the compositor and the
// outputs. Share it as std::shared_ptr<Surface>; the last owner frees it.
//
// The use count is separate from ownership: a producer (the capture backend,
// a compositor's target pool) does not recycle a surface while its use count
// is above zero, so consumers raise it for as long as they read the pixels.
// The seed tells a reader that caches the pixels (the compositor's textures)
// whether they changed: a producer that writes into a surface it recycles
// calls contentChanged() once it has written.
//
// Every member is safe to call from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>

namespace zoriva {

// Four bytes per pixel in memory order blue, green, red, alpha.
enum class PixelFormat : std::uint8_t { bgra8 };

class Surface {
public:
    using ID = std::uint32_t;

    // Pixels the CPU can read: rows top to bottom, `bytesPerRow` apart.
    struct Pixels {
        std::span<const std::uint8_t> bytes{};
        std::size_t bytesPerRow = 0;

        // Whether the rows hold a whole width x height image of four-byte pixels.
        bool holdWholeImage(std::int64_t width, std::int64_t height) const;
    };

    virtual ~Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Unique among the surfaces of this process for its whole run; never 0.
    ID id() const { return m_id; }
    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }
    PixelFormat pixelFormat() const { return m_pixelFormat; }

    // None for a surface whose pixels live only on the GPU.
    virtual std::optional<Pixels> pixels() const { return std::nullopt; }

    // Changes whenever the pixels may have changed; starts at 1.
    std::uint64_t seed() const { return m_seed.load(); }
    void contentChanged() { ++m_seed; }

    std::int64_t useCount() const { return m_useCount.load(); }
    bool isInUse() const { return useCount() > 0; }
    void incrementUseCount() { ++m_useCount; }
    // Never goes below zero.
    void decrementUseCount();

protected:
    // A size that is negative is taken as 0.
    Surface(std::int64_t width, std::int64_t height, PixelFormat pixelFormat);

private:
    ID m_id;
    std::int64_t m_width;
    std::int64_t m_height;
    PixelFormat m_pixelFormat;
    std::atomic<std::int64_t> m_useCount{0};
    std::atomic<std::uint64_t> m_seed{1};
};

std::ostream& operator<<(std::ostream& out, const Surface& surface);

}  // namespace zoriva
