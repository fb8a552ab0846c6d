// The X11 backend behind a real CaptureService on a HeadlessDesk, with waits
// on what the streams deliver.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CapturedImage.hpp"
#include "zoriva/capture/CaptureService.hpp"
#include "zoriva/capture/X11CaptureBackend.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva::testing {

using x11::testing::DeskMonitor;
using x11::testing::DeskOptions;
using x11::testing::HeadlessDesk;
using x11::testing::Pattern;
using x11::testing::WindowOptions;

// Window colours of the desk tests, 0xRRGGBB.
inline constexpr std::uint32_t red = 0xff0000;
inline constexpr std::uint32_t green = 0x00ff00;
inline constexpr std::uint32_t blue = 0x0000ff;
inline constexpr std::uint32_t white = 0xffffff;
inline constexpr std::uint32_t yellow = 0xffff00;
inline constexpr std::uint32_t magenta = 0xff00ff;
inline constexpr std::uint32_t orange = 0xff8000;

class X11CaptureHarness {
public:
    static constexpr auto patience = std::chrono::seconds(10);

    explicit X11CaptureHarness(DeskOptions options = {});
    ~X11CaptureHarness();

    HeadlessDesk desk;
    ManualScheduler scheduler;
    std::shared_ptr<X11CaptureBackend> backend;
    std::unique_ptr<CaptureService> service;

    // A request for the monitor in `slot`, at its own size unless given.
    CaptureRequest request(const DisplayID& display, int slot, std::optional<PixelSize> size = std::nullopt,
                           std::int64_t fps = 60, bool cursor = false) const;
    void reconcile(const std::vector<CaptureRequest>& requests, const std::vector<std::string>& excluded = {});

    // The first frame of `display` numbered above `after`; none after `patience`.
    std::optional<CapturedFrame> frameAfter(const DisplayID& display, std::uint64_t after);
    // The frame after `after` that shows `expected`, allowing one frame that
    // was composed while the change was on its way; else the last one seen.
    std::optional<CapturedFrame> frameShowing(const DisplayID& display, std::uint64_t after, const Image& expected,
                                              int tolerance = 0);
    // Checks `ready` after each frame or stream error, and at least every
    // 5 ms, until it holds; false after `patience`.
    bool eventually(const std::function<bool()>& ready);

    std::vector<std::pair<DisplayID, CaptureFailure>> streamErrors();
    // Called with every frame as it is stored, on the stream's thread.
    void inspectFrames(std::function<void(const CapturedFrame&)> inspect);

private:
    std::mutex m_mutex;  // guards the members below
    std::condition_variable m_changed;
    std::uint64_t m_frames = 0;
    std::vector<std::pair<DisplayID, CaptureFailure>> m_errors;
    std::function<void(const CapturedFrame&)> m_inspect;
};

// Compares, and on a mismatch writes the PNGs and names them in the failure.
::testing::AssertionResult matches(const std::string& name, const Image& actual, const Image& expected,
                                   int tolerance = 0);

}  // namespace zoriva::testing
