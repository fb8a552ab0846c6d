// The memory one stream reads its frames into: MIT-SHM segments attached to
// the stream's connection, or plain memory when the server cannot share any
// (another IPC namespace, a remote server). A block is reused once its
// surface is not in use. The block keeps one surface for every frame read into
// it, marking each new frame as changed content, so a reader that caches
// pixels by surface (the compositor's textures) keeps one copy per block
// instead of making one per frame. Stream thread only.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/x11/ShmSegment.hpp"

namespace zoriva {

class X11FrameMemory {
public:
    struct Block {
        std::shared_ptr<void> memory;  // unmaps or frees when the last surface on it goes
        std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        std::unique_ptr<x11::ShmSegment> segment;  // none for plain memory
        std::shared_ptr<Surface> surface;  // none until the first frame
    };

    // The engine keeps the latest frame, up to three in flight and one held:
    // beyond this many blocks every reader is behind and the frame is skipped.
    static constexpr std::size_t blockLimit = 8;

    explicit X11FrameMemory(xcb_connection_t* connection);
    ~X11FrameMemory();
    X11FrameMemory(const X11FrameMemory&) = delete;
    X11FrameMemory& operator=(const X11FrameMemory&) = delete;

    // A free block for a frame of `size`; none when all are in use and the
    // limit is reached, or no memory can be had.
    Block* acquire(PixelSize size);
    // The block's surface showing the frame just read into it: the same
    // surface as before with its content marked changed, or a new one when
    // the block held none of this size.
    std::shared_ptr<Surface> surfaceOn(Block& block, PixelSize size);
    // Lets go of every block, as after a change of size.
    void clear();

    bool isShared() const { return m_shared; }
    std::size_t blockCount() const { return m_blocks.size(); }

private:
    std::unique_ptr<Block> makeShared(std::size_t size);
    static std::unique_ptr<Block> makePlain(std::size_t size);
    void release(Block& block);

    xcb_connection_t* m_connection;
    bool m_shared = true;  // until the server refuses a segment
    std::vector<std::unique_ptr<Block>> m_blocks;
};

}  // namespace zoriva
