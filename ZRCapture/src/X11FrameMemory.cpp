/*
 * Hands out reusable memory for frames. acquire returns an existing block of the same byte count
 * whose surface is not in use; otherwise it makes a new block, up to blockLimit, trying an MIT-SHM
 * segment first and then plain heap memory. Once a segment is refused, m_shared stays false and
 * every later block is plain. surfaceOn wraps a filled block in a surface, reusing the block's own
 * surface when the size matches. clear releases the segments and drops every block.
 */
#include "X11FrameMemory.hpp"

#include <new>

#include "zoriva/capture/CaptureSurface.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

// A block with no surface yet, or whose surface no reader holds.
bool isFree(const X11FrameMemory::Block& block) { return !block.surface || !block.surface->isInUse(); }

}  // namespace

X11FrameMemory::X11FrameMemory(xcb_connection_t* connection) : m_connection(connection) {}

X11FrameMemory::~X11FrameMemory() { clear(); }

X11FrameMemory::Block* X11FrameMemory::acquire(PixelSize size) {
    // Four bytes a pixel, multiplied in size_t; for example, 1920×1080 gives 8,294,400 bytes.
    const std::size_t bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
    for (const auto& block : m_blocks) {
        if (block->size == bytes && isFree(*block)) return block.get();
    }
    // The limit counts blocks of every size; blocks of an old size count until clear.
    if (m_blocks.size() >= blockLimit) return nullptr;
    std::unique_ptr<Block> block = m_shared ? makeShared(bytes) : nullptr;
    if (!block) block = makePlain(bytes);
    if (!block) return nullptr;
    m_blocks.push_back(std::move(block));
    return m_blocks.back().get();
}

std::shared_ptr<Surface> X11FrameMemory::surfaceOn(Block& block, PixelSize size) {
    if (block.surface && block.surface->width() == size.width && block.surface->height() == size.height) {
        block.surface->contentChanged();
    } else {
        // A new surface is made when the dimensions differ, even if the byte count matches, such
        // as 1080×1920 after 1920×1080.
        block.surface = CaptureSurface::make(size.width, size.height, block.memory, block.bytes);
    }
    return block.surface;
}

void X11FrameMemory::clear() {
    for (const auto& block : m_blocks) release(*block);
    m_blocks.clear();
}

std::unique_ptr<X11FrameMemory::Block> X11FrameMemory::makeShared(std::size_t size) {
    auto made = x11::ShmSegment::make(m_connection, size, x11::ShmSegment::Kind::systemV);
    if (!made.segment) {
        if (made.failure == x11::ShmSegment::Failure::noMemory) {
            ZRLog::logger("capture")->error(
                "No shared memory for a frame of {} bytes; reading frames through the connection", size);
        } else {
            ZRLog::logger("capture")->error(
                "The X server cannot share memory with Zoriva; reading frames through the connection");
        }
        // Later blocks go straight to plain memory without trying the server again.
        m_shared = false;
        return nullptr;
    }
    auto block = std::make_unique<Block>();
    block->memory = made.segment->memory();
    block->bytes = made.segment->bytes();
    block->size = size;
    block->segment = std::move(made.segment);
    return block;
}

std::unique_ptr<X11FrameMemory::Block> X11FrameMemory::makePlain(std::size_t size) {
    auto* bytes = new (std::nothrow) std::uint8_t[size];
    if (!bytes) return nullptr;
    auto block = std::make_unique<Block>();
    // The deleter matches the new[] above.
    block->memory = std::shared_ptr<void>(bytes, [](void* plain) { delete[] static_cast<std::uint8_t*>(plain); });
    block->bytes = bytes;
    block->size = size;
    return block;
}

// Only the segment is reset here; the memory and surface go with the block.
void X11FrameMemory::release(Block& block) { block.segment.reset(); }

}  // namespace zoriva
