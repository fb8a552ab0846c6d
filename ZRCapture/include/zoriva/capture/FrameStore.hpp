// The latest complete frame of every captured display, with counters. A new
// frame replaces the old one: a slow reader sees the newest picture, never a
// backlog. Each slot belongs to one stream generation, and writes carrying
// another generation are dropped, so a frame from a stream that was replaced
// or stopped never reappears.
//
// Safe from any thread. One mutex guards the state and is held only for the
// map work and counters: leases are made before taking it, and replaced
// frames are released after letting it go.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string_view>
#include <unordered_map>

#include "zoriva/capture/CaptureStats.hpp"
#include "zoriva/capture/CapturedFrame.hpp"
#include "zoriva/capture/FrameRateMeter.hpp"
#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

class FrameStore {
public:
    // Why a sample produced no frame; each counts into the stats field of the same name.
    enum class Rejection : std::uint8_t { idle, blank, discarded };

    // A fresh slot for `generation`, replacing any slot of the display.
    void open(const DisplayID& display, std::uint64_t generation);
    // Removes the slot only when it has `generation`; true when one was removed.
    bool close(const DisplayID& display, std::uint64_t generation);
    // Drops every slot at once; frame numbers carry on.
    void closeAll();

    // Stores a frame with the display's next frame number; false, counting
    // nothing, when the display has no slot of `generation` or there is no surface.
    bool publish(std::shared_ptr<Surface> surface, double hostTime, const DisplayID& display,
                 std::uint64_t generation);
    // Counts a rejected sample when the display has a slot of `generation`.
    void note(Rejection rejection, const DisplayID& display, std::uint64_t generation);

    // A copy sharing the stored frame's lease; none without a slot or frame.
    std::optional<CapturedFrame> latestFrame(const DisplayID& display) const;
    // Every slot's counters, with the rate measured at `now` (host seconds).
    std::map<DisplayID, CaptureStats> stats(double now) const;

private:
    struct Slot {
        std::uint64_t generation = 0;
        std::optional<CapturedFrame> frame{};
        CaptureStats stats{};
        FrameRateMeter meter{};
    };
    struct State {
        std::unordered_map<DisplayID, Slot> slots;
        // Survives closing and reopening, so frame numbers only grow.
        std::unordered_map<DisplayID, std::uint64_t> sequences;
    };

    Slot* slot(const DisplayID& display, std::uint64_t generation);

    mutable std::mutex m_mutex;  // guards m_state
    State m_state;
};

template <>
struct RawValues<FrameStore::Rejection> {
    static constexpr std::array<std::string_view, 3> texts{"idle", "blank", "discarded"};
};

}  // namespace zoriva
