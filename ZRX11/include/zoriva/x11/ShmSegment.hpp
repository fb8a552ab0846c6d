// Memory shared with the X server through MIT-SHM, so that an image crosses
// by one copy instead of through the socket.
//
//   auto made = x11::ShmSegment::make(c, bytes, x11::ShmSegment::Kind::systemV);
//   if (!made.segment) log->error("{}", made.error);
//   else xcb_shm_get_image(c, drawable, 0, 0, w, h, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, made.segment->id(), 0);
//
// A System V segment needs MIT-SHM 1.1 and a client in the server's IPC
// namespace; a memfd passed as a descriptor needs MIT-SHM 1.2 and works
// across namespaces. The server's attachment ends with the segment (detached
// and flushed); the mapping ends when the segment and every holder of
// `memory()` have let go, so a captured frame keeps its pixels after its
// stream detached. Use it on the connection's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace zoriva::x11 {

class ShmSegment {
public:
    enum class Kind : std::uint8_t { systemV, descriptor };
    enum class Failure : std::uint8_t {
        noMemory,  // the system gave no memory of that size
        refused,   // the server did not attach it
    };
    struct Made;

    // `bytes` of memory attached to the server on `connection`.
    static Made make(xcb_connection_t* connection, std::size_t bytes, Kind kind);

    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    // The server's name for the segment, for ShmGetImage and ShmPutImage.
    xcb_shm_seg_t id() const { return m_id; }
    std::uint8_t* bytes() const { return m_memory.get(); }
    std::size_t size() const { return m_size; }
    // The mapping, for a holder that outlives the segment.
    const std::shared_ptr<std::uint8_t>& memory() const { return m_memory; }

private:
    ShmSegment(xcb_connection_t* connection, xcb_shm_seg_t id, std::shared_ptr<std::uint8_t> memory, std::size_t size);

    xcb_connection_t* m_connection;
    xcb_shm_seg_t m_id;
    std::shared_ptr<std::uint8_t> m_memory;
    std::size_t m_size;
};

struct ShmSegment::Made {
    std::unique_ptr<ShmSegment> segment{};
    // When `segment` is null: what went wrong, and in one line why.
    std::optional<Failure> failure{};
    std::string error{};
};

}  // namespace zoriva::x11
