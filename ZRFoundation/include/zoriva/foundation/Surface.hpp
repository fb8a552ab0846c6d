// A reference-counted image shared between capture, the compositor and the
// outputs. Share it as std::shared_ptr<Surface>; the last owner frees it.
//
// The use count is separate from ownership: a producer (the capture backend,
// a compositor's target pool) does not recycle a surface while its use count
// is above zero, so consumers raise it for as long as they read the pixels.
// Every member is safe to call from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>

namespace zoriva {

// Four bytes per pixel in memory order blue, green, red, alpha.
enum class PixelFormat : std::uint8_t { bgra8 };

class Surface {
public:
    using ID = std::uint32_t;

    virtual ~Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Unique among the surfaces of this process for its whole run; never 0.
    ID id() const { return m_id; }
    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }
    PixelFormat pixelFormat() const { return m_pixelFormat; }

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
};

std::ostream& operator<<(std::ostream& out, const Surface& surface);

}  // namespace zoriva
