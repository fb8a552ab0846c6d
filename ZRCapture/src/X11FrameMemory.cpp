#include "X11FrameMemory.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <new>

#include "zoriva/x11/XReply.hpp"
#include "zoriva/capture/CaptureSurface.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

bool isFree(const X11FrameMemory::Block& block) { return !block.surface || !block.surface->isInUse(); }

}  // namespace

X11FrameMemory::X11FrameMemory(xcb_connection_t* connection) : m_connection(connection) {}

X11FrameMemory::~X11FrameMemory() { clear(); }

X11FrameMemory::Block* X11FrameMemory::acquire(PixelSize size) {
    const std::size_t bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
    for (const auto& block : m_blocks) {
        if (block->size == bytes && isFree(*block)) return block.get();
    }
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
        block.surface = CaptureSurface::make(size.width, size.height, block.memory, block.bytes);
    }
    return block.surface;
}

void X11FrameMemory::clear() {
    for (const auto& block : m_blocks) release(*block);
    m_blocks.clear();
}

std::unique_ptr<X11FrameMemory::Block> X11FrameMemory::makeShared(std::size_t size) {
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) {
        ZRLog::logger("capture")->error("No shared memory for a frame of {} bytes; reading frames through the connection",
                                        size);
        m_shared = false;
        return nullptr;
    }
    void* address = shmat(id, nullptr, 0);
    auto block = std::make_unique<Block>();
    block->segment = xcb_generate_id(m_connection);
    const bool attached =
        address != reinterpret_cast<void*>(-1) &&
        !x11::Owned<xcb_generic_error_t>(xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, block->segment, id, 0)));
    // Marked for removal now, so the segment goes with its last attachment whatever happens.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        if (address != reinterpret_cast<void*>(-1)) shmdt(address);
        ZRLog::logger("capture")->error("The X server cannot share memory with Zoriva; reading frames through the connection");
        m_shared = false;
        return nullptr;
    }
    block->memory = std::shared_ptr<void>(address, [](void* mapped) { shmdt(mapped); });
    block->bytes = static_cast<std::uint8_t*>(address);
    block->size = size;
    return block;
}

std::unique_ptr<X11FrameMemory::Block> X11FrameMemory::makePlain(std::size_t size) {
    auto* bytes = new (std::nothrow) std::uint8_t[size];
    if (!bytes) return nullptr;
    auto block = std::make_unique<Block>();
    block->memory = std::shared_ptr<void>(bytes, [](void* plain) { delete[] static_cast<std::uint8_t*>(plain); });
    block->bytes = bytes;
    block->size = size;
    return block;
}

void X11FrameMemory::release(Block& block) {
    if (block.segment != XCB_NONE) xcb_shm_detach(m_connection, block.segment);
    block.segment = XCB_NONE;
}

}  // namespace zoriva
