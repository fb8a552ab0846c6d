/*
 * Creates shared memory that the X server attaches through MIT-SHM, backed either by System V
 * memory or by a memfd descriptor. make maps the memory locally, has the server attach it with a
 * checked request, and wraps both in a ShmSegment. A local failure comes back as noMemory, a
 * refusal by the server as refused carrying the error text. The local mapping is held by a
 * shared_ptr whose deleter detaches or unmaps it.
 */
#include "zoriva/x11/ShmSegment.hpp"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <spdlog/fmt/fmt.h>

#include "zoriva/x11/XReply.hpp"

namespace zoriva::x11 {

namespace {

using Made = ShmSegment::Made;

Made noMemory(std::size_t bytes) {
    return {.failure = ShmSegment::Failure::noMemory, .error = fmt::format("no shared memory of {} bytes", bytes)};
}

Made refused(const RequestError& error) {
    return {.failure = ShmSegment::Failure::refused, .error = error.describe()};
}

struct Mapping {
    std::shared_ptr<std::uint8_t> memory;
    std::uint32_t handle = 0;  // the System V id or the descriptor, as the attach request takes it
};

// Marked for removal at once, so the segment goes with its last attachment whatever happens.
std::optional<Mapping> systemV(std::size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return std::nullopt;
    void* address = shmat(id, nullptr, 0);
    // IPC_RMID runs even when shmat has failed, so a failed attach leaves no segment behind.
    shmctl(id, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) return std::nullopt;
    return Mapping{{static_cast<std::uint8_t*>(address), [](std::uint8_t* mapped) { shmdt(mapped); }},
                   std::uint32_t(id)};
}

std::optional<Mapping> descriptor(std::size_t bytes, const char* name) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return std::nullopt;
    void* address = MAP_FAILED;
    // The memfd is sized before it is mapped; when ftruncate fails, address stays MAP_FAILED and
    // the descriptor is closed below.
    if (ftruncate(fd, off_t(bytes)) == 0) address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        close(fd);
        return std::nullopt;
    }
    // The descriptor stays open for the attach request; munmap needs the length, so bytes is
    // captured in the deleter.
    return Mapping{{static_cast<std::uint8_t*>(address), [bytes](std::uint8_t* mapped) { munmap(mapped, bytes); }},
                   std::uint32_t(fd)};
}

}  // namespace

ShmSegment::ShmSegment(xcb_connection_t* connection, xcb_shm_seg_t id, std::shared_ptr<std::uint8_t> memory,
                       std::size_t size)
    : m_connection(connection), m_id(id), m_memory(std::move(memory)), m_size(size) {}

ShmSegment::Made ShmSegment::make(xcb_connection_t* connection, std::size_t bytes, Kind kind) {
    const auto mapping = kind == Kind::systemV ? systemV(bytes) : descriptor(bytes, "zoriva-x11-image");
    if (!mapping) return noMemory(bytes);
    // The server-side segment id is a fresh resource id that this client allocates.
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    // xcb closes the descriptor once it is sent.
    const auto refusal =
        kind == Kind::systemV
            ? check(connection, "ShmAttach", xcb_shm_attach_checked(connection, id, mapping->handle, 0))
            : check(connection, "ShmAttachFd", xcb_shm_attach_fd_checked(connection, id, int(mapping->handle), 0));
    // On refusal no ShmSegment is made; the local mapping is released when the last copy of its
    // shared_ptr goes.
    if (refusal) return refused(*refusal);
    return {.segment = std::unique_ptr<ShmSegment>(new ShmSegment(connection, id, mapping->memory, bytes))};
}

// The server maps the segment itself, so the memory may go at once.
ShmSegment::~ShmSegment() {
    // The detach request is unchecked, so any error for it arrives later as an event; the flush
    // sends it now rather than with some later request.
    xcb_shm_detach(m_connection, m_id);
    xcb_flush(m_connection);
}

}  // namespace zoriva::x11
