/*
 * Runs a real CaptureService over the X11 backend on a HeadlessDesk, and lets tests wait for what
 * the streams deliver. The backend is given this process's pid, and the service runs on a
 * ManualScheduler. The service's frame and error callbacks record under m_mutex and then notify
 * m_changed, which frameAfter and eventually sleep on. desk, backend and service are initialized
 * in their header order, each using the one before it.
 */
#include "X11CaptureHarness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "zoriva/foundation/Eventually.hpp"

namespace zoriva::testing {

X11CaptureHarness::X11CaptureHarness(DeskOptions options)
    : desk(std::move(options)),
      backend(std::make_shared<X11CaptureBackend>(desk.display(), std::uint32_t(getpid()))),
      service(std::make_unique<CaptureService>(backend, scheduler, "app.zoriva")) {
    // Runs on the stream's thread. The inspector is copied under the lock and called after it is
    // released, so it can take its time without holding up the waits.
    service->setOnFrame([this](const DisplayID& display) {
        std::function<void(const CapturedFrame&)> inspect;
        {
            const std::lock_guard lock(m_mutex);
            ++m_frames;
            inspect = m_inspect;
        }
        if (inspect) {
            if (const auto frame = service->latestFrame(display)) inspect(*frame);
        }
        // Notified after the lock is released, so woken waiters can take the mutex at once.
        m_changed.notify_all();
    });
    service->setOnStreamError([this](const DisplayID& display, const CaptureFailure& error) {
        {
            const std::lock_guard lock(m_mutex);
            m_errors.emplace_back(display, error);
        }
        m_changed.notify_all();
    });
}

X11CaptureHarness::~X11CaptureHarness() {
    // Waits for every stream to stop and destroys the service before the desk and the mutex it
    // reports into are destroyed.
    service->stopAll().wait();
    service.reset();
}

CaptureRequest X11CaptureHarness::request(const DisplayID& display, int slot, std::optional<PixelSize> size,
                                          std::int64_t fps, bool cursor) const {
    const auto monitor = desk.monitor(slot);
    // A slot with no monitor gets 64×64 unless a size is given.
    const PixelSize own = monitor ? PixelSize{monitor->width, monitor->height} : PixelSize{64, 64};
    return {display, desk.output(slot), size.value_or(own), fps, cursor};
}

void X11CaptureHarness::reconcile(const std::vector<CaptureRequest>& requests,
                                  const std::vector<std::string>& excluded) {
    service->reconcile(requests, excluded).wait();
}

std::optional<CapturedFrame> X11CaptureHarness::frameAfter(const DisplayID& display, std::uint64_t after) {
    std::optional<CapturedFrame> found;
    std::unique_lock lock(m_mutex);
    // The predicate re-reads the latest frame on each wake, so a frame stored between notices is
    // still seen.
    m_changed.wait_for(lock, patience, [&] {
        found = service->latestFrame(display);
        return found && found->sequence > after;
    });
    // On timeout `found` may hold an older frame; that counts as none.
    if (found && found->sequence <= after) return std::nullopt;
    return found;
}

std::optional<CapturedFrame> X11CaptureHarness::frameShowing(const DisplayID& display, std::uint64_t after,
                                                             const Image& expected, int tolerance) {
    auto first = frameAfter(display, after);
    // When the first new frame does not show `expected`, one more frame is fetched and returned
    // whatever it shows; the caller's comparison judges it.
    if (!first || largestDifference(Image::of(*first), expected) <= tolerance) return first;
    return frameAfter(display, first->sequence);
}

// Idle ticks raise no notice, so a wait looks again after 5 ms at the latest.
bool X11CaptureHarness::eventually(const std::function<bool()>& ready) {
    return zoriva::eventually(
        ready,
        [&](std::chrono::milliseconds left) {
            std::unique_lock lock(m_mutex);
            // Sleeps for at most 5 ms, or for less when less time is left.
            m_changed.wait_for(lock, std::min(left, std::chrono::milliseconds(5)));
            return true;
        },
        patience);
}

std::vector<std::pair<DisplayID, CaptureFailure>> X11CaptureHarness::streamErrors() {
    const std::lock_guard lock(m_mutex);
    // Returns a copy, so callers read it without holding the lock.
    return m_errors;
}

void X11CaptureHarness::inspectFrames(std::function<void(const CapturedFrame&)> inspect) {
    const std::lock_guard lock(m_mutex);
    m_inspect = std::move(inspect);
}

::testing::AssertionResult matches(const std::string& name, const Image& actual, const Image& expected,
                                   int tolerance) {
    const int difference = largestDifference(actual, expected);
    // The comparison PNGs are written only on a mismatch.
    if (difference <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << actual.width << "×" << actual.height << " against "
                                         << expected.width << "×" << expected.height << ", off by up to "
                                         << difference << "; see " << writeComparison(name, actual, expected);
}

}  // namespace zoriva::testing
