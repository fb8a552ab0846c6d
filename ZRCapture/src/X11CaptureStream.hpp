// One display stream: its own X connection and thread, composing the display
// at the request's size and rate. Each tick delivers a complete frame when
// something on the display changed (DAMAGE, windows coming, going or moving,
// the pointer), else an idle sample that reads no pixels.
//
// The thread ends by itself when the display is unplugged (displayGone) or
// the server goes (serverGone), reporting through the receiver's stop notice.
// Operations come from the coordinator's worker, one at a time, and wait for
// the thread to carry them out between two frames, so a frame is composed
// either wholly before or wholly after a change of filter.
//
// Whoever holds the last reference may be woken by that stop notice, even on
// the stream's own thread: once the stream has ended, stopping lets its
// thread finish alone instead of waiting for it.
#pragma once

#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "zoriva/capture/CaptureBackend.hpp"
#include "zoriva/foundation/PixelRect.hpp"
#include "zoriva/capture/StreamSettings.hpp"

namespace zoriva {

class X11CaptureStream final : public CaptureStream {
public:
    // Connects to `displayName` (none: $DISPLAY), finds the RandR output
    // `request.cgDisplayID` and starts delivering to `receiver`.
    static CaptureResult<std::shared_ptr<X11CaptureStream>> start(const std::optional<std::string>& displayName,
                                                                  const CaptureRequest& request,
                                                                  std::set<std::string> excludedBundleIDs,
                                                                  std::shared_ptr<StreamReceiver> receiver,
                                                                  std::uint32_t ownProcessID);
    ~X11CaptureStream() override;

    CaptureStatus updateConfiguration(const CaptureRequest& request) override;
    CaptureStatus updateFilter(std::set<std::string> excludedBundleIDs, std::vector<std::uint32_t> privateDisplays);
    CaptureStatus stop() override;
    void detachOutput() override;

    class Worker;

private:
    explicit X11CaptureStream(std::shared_ptr<Worker> worker);

    std::shared_ptr<Worker> m_worker;  // shared with the thread, which may outlive this object
    std::thread m_thread;
};

}  // namespace zoriva
