// Keeps the presenter's pointer off the virtual display: XFIXES pointer
// barriers on the four edges of its region (PointerBarrierLines) let the
// pointer out but never in,
// and `sendBack` returns a pointer that got there anyway (absolute devices,
// warps by other applications: barriers stop relative motion only) to the
// nearest point of a real display.
//
// Root-window pixels throughout. Main thread; the connection must outlive the
// fence. Barriers belong to the connection, so the server also drops them
// when it closes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zoriva/foundation/Rect.hpp"

namespace spdlog {
class logger;
}

namespace zoriva {

namespace x11 {
class X11Connection;
}

class PointerFence {
public:
    explicit PointerFence(x11::X11Connection& connection);
    ~PointerFence();
    PointerFence(const PointerFence&) = delete;
    PointerFence& operator=(const PointerFence&) = delete;

    // Fences `region` in, replacing any earlier fence; `realFrames` are where
    // `sendBack` may put the pointer. False, logged, when the server lacks
    // XFIXES 5, the region is empty or off the root's coordinate range, or a
    // barrier is refused; no barrier is left up then, but `sendBack` still
    // guards the region.
    bool raise(Rect region, std::vector<Rect> realFrames);
    // Takes every barrier down and stops guarding the region.
    void lower();
    bool isRaised() const { return !m_barriers.empty(); }

    // When the pointer lies on the fenced region, moves it to the nearest
    // point of a real display. True when it moved it.
    bool sendBack();

private:
    void removeBarriers();

    x11::X11Connection& m_connection;
    Rect m_region{};
    std::vector<Rect> m_realFrames;
    std::vector<std::uint32_t> m_barriers;
    std::shared_ptr<spdlog::logger> m_log;
};

}  // namespace zoriva
