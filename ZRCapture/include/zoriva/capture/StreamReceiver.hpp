// Where one stream's samples and stop notice arrive. It sorts each sample
// into the frame store (a complete frame, or an idle, blank or discarded
// count) and passes the stop notice on; everything it writes carries its own
// display and generation, so a receiver of a replaced stream changes nothing.
//
// `ingest` runs on the stream's serial queue, `streamStopped` on the
// platform's thread; the callbacks are called there, outside any lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "zoriva/capture/CaptureError.hpp"
#include "zoriva/capture/CaptureSample.hpp"
#include "zoriva/capture/FrameStore.hpp"
#include "zoriva/foundation/DisplayID.hpp"

namespace zoriva {

class StreamReceiver {
public:
    using OnFrame = std::function<void(const DisplayID&)>;
    using OnStop =
        std::function<void(const DisplayID&, std::uint64_t generation, const CaptureFailure&)>;

    StreamReceiver(DisplayID display, std::uint64_t generation, std::shared_ptr<FrameStore> store,
                   OnFrame onFrame, OnStop onStop);

    const DisplayID& display() const { return m_display; }
    std::uint64_t generation() const { return m_generation; }

    // `secondsPerTick` converts the sample's display time to host seconds;
    // `now` (host seconds) stamps a sample that carries no usable time.
    void ingest(const CaptureSample& sample, double secondsPerTick, double now);
    void streamStopped(const CaptureFailure& error);

    // When a sample was shown: its presentation time, else its display time,
    // else `now`. A frame is never dropped for want of a timestamp.
    static double hostTime(const CaptureSample& sample, double secondsPerTick, double now);

private:
    const DisplayID m_display;
    const std::uint64_t m_generation;
    const std::shared_ptr<FrameStore> m_store;
    const OnFrame m_onFrame;
    const OnStop m_onStop;
};

}  // namespace zoriva
