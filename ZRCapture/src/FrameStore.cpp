/*
 * Holds the latest frame and counters for each display in a slot tagged with the generation of the
 * stream that opened it, all under one mutex. publish and note act only when the caller's
 * generation matches, so a replaced stream cannot touch its successor's slot. Whatever is
 * released, whether a slot, a replaced frame or a lease, is destroyed after the lock is let go.
 * Sequence numbers live in a separate map and keep counting across close and reopen.
 */
#include "zoriva/capture/FrameStore.hpp"

#include <utility>

namespace zoriva {

void FrameStore::open(const DisplayID& display, std::uint64_t generation) {
    // Made outside the lock; on return it holds the replaced slot, released outside too.
    Slot fresh{.generation = generation};
    const std::lock_guard lock(m_mutex);
    const auto [found, isNew] = m_state.slots.try_emplace(display, std::move(fresh));
    // An existing slot is replaced whole, so reopening resets its frame, counters and meter.
    if (!isNew) std::swap(found->second, fresh);
}

bool FrameStore::close(const DisplayID& display, std::uint64_t generation) {
    std::optional<Slot> removed;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_state.slots.find(display);
        // A generation mismatch leaves the newer stream's slot in place.
        if (found == m_state.slots.end() || found->second.generation != generation) return false;
        removed = std::move(found->second);
        m_state.slots.erase(found);
    }
    return true;
}

void FrameStore::closeAll() {
    std::unordered_map<DisplayID, Slot> removed;
    {
        const std::lock_guard lock(m_mutex);
        removed.swap(m_state.slots);
    }
}

bool FrameStore::publish(std::shared_ptr<Surface> surface, double hostTime, const DisplayID& display,
                         std::uint64_t generation) {
    if (!surface) return false;
    const PixelSize size{surface->width(), surface->height()};
    // The lease is made before the lock, so raising the surface's use count happens outside it.
    auto lease = std::make_shared<const SurfaceLease>(surface);
    std::optional<CapturedFrame> replaced;
    {
        const std::lock_guard lock(m_mutex);
        Slot* target = slot(display, generation);
        if (!target) return false;  // the lease goes after the lock is released
        // operator[] starts a display's count at zero, so its first frame gets sequence 1.
        const std::uint64_t sequence = ++m_state.sequences[display];
        replaced = std::exchange(target->frame, CapturedFrame(display, std::move(surface), size,
                                                              hostTime, sequence, std::move(lease)));
        target->stats.delivered += 1;
        target->stats.lastFrameTime = hostTime;
        target->stats.currentSize = size;
        target->meter.record(hostTime);
    }
    return true;
}

void FrameStore::note(Rejection rejection, const DisplayID& display, std::uint64_t generation) {
    const std::lock_guard lock(m_mutex);
    Slot* target = slot(display, generation);
    if (!target) return;
    switch (rejection) {
        case Rejection::idle: target->stats.idle += 1; break;
        case Rejection::blank: target->stats.blank += 1; break;
        case Rejection::discarded: target->stats.discarded += 1; break;
    }
}

std::optional<CapturedFrame> FrameStore::latestFrame(const DisplayID& display) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_state.slots.find(display);
    if (found == m_state.slots.end()) return std::nullopt;
    // Returns a copy that shares the surface and lease, so the surface stays leased while the
    // caller keeps the frame.
    return found->second.frame;
}

std::map<DisplayID, CaptureStats> FrameStore::stats(double now) const {
    std::map<DisplayID, CaptureStats> all;
    const std::lock_guard lock(m_mutex);
    for (const auto& [display, slot] : m_state.slots) {
        CaptureStats copy = slot.stats;
        // The rate is worked out at query time against now, not stored.
        copy.measuredFPS = slot.meter.rate(now);
        all.emplace(display, copy);
    }
    return all;
}

// Every caller already holds m_mutex.
FrameStore::Slot* FrameStore::slot(const DisplayID& display, std::uint64_t generation) {
    const auto found = m_state.slots.find(display);
    if (found == m_state.slots.end() || found->second.generation != generation) return nullptr;
    return &found->second;
}

}  // namespace zoriva
