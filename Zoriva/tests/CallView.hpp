// What a meeting client receives when it shares Zoriva's virtual display:
// the client-made monitor it lists, and that monitor's pixels read off the
// root. Every wait is on X events (the monitor appearing, the cover window
// mapping, a frame drawn into it) with a deadline.
//
//   CallView call(desk);
//   ASSERT_TRUE(call.awaitShown(20s));
//   const auto seen = call.awaitPicture([](const SharedFrame& f) { ... }, 10s);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "zoriva/x11/testing/DeskWindows.hpp"
#include "zoriva/x11/testing/DrawingWatch.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"

namespace zoriva::testing {

struct PictureWait {
    std::optional<x11::testing::SharedFrame> frame;  // the last picture read; none when there was none to read
    bool good = false;                               // the condition held on `frame`
    // Frames drawn into the cover window from the start of the wait until
    // `frame` was read, counted generously (frames on their way count too).
    std::int64_t frames = 0;
};

class CallView {
public:
    explicit CallView(x11::testing::HeadlessDesk& desk);
    ~CallView();
    CallView(const CallView&) = delete;
    CallView& operator=(const CallView&) = delete;

    // Waits until Zoriva's monitor is listed and its cover window is mapped on it.
    ::testing::AssertionResult awaitShown(std::chrono::milliseconds patience);
    // Checks `done` now and after every change to the root (its size, its
    // monitors, its windows) until it holds; false at the deadline.
    bool awaitRootChange(const std::function<bool()>& done, std::chrono::milliseconds patience);
    // Waits until no frame has been drawn for `quiet`, the Stage's
    // animations having ended; false when frames kept coming for `patience`.
    bool awaitRest(std::chrono::milliseconds quiet, std::chrono::milliseconds patience);

    // After awaitShown.
    const x11::testing::SharedScreen& screen() const { return *m_screen; }
    x11::testing::SharedFrame read();
    // Reads the picture now and after every frame drawn until `good` holds.
    PictureWait awaitPicture(const std::function<bool(const x11::testing::SharedFrame&)>& good,
                             std::chrono::milliseconds patience);
    // Every picture from now until `last` holds, each read after the frame
    // it counts (the first before any), without missing one; for checks too
    // slow to run between frames.
    std::vector<PictureWait> recordPictures(const std::function<bool(const x11::testing::SharedFrame&)>& last,
                                            std::chrono::milliseconds patience);
    // Starts counting frames for the next wait now.
    void markFrames();

    // Zoriva's monitor as the client lists it; none when there is none.
    std::optional<x11::testing::SharedScreen> ourScreen();

private:
    std::optional<x11::testing::DeskWindow> coverWindow(const x11::testing::SharedScreen& screen);

    x11::testing::HeadlessDesk& m_desk;
    x11::testing::MeetingClient m_client;
    std::optional<x11::testing::SharedScreen> m_screen;
    std::unique_ptr<x11::testing::DrawingWatch> m_drawings;
    std::int64_t m_mark = 0;

    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> m_events;  // the root's structure changes
};

}  // namespace zoriva::testing
