/*
 * Watches Zoriva's virtual display the way a meeting client sees it, for tests. A private X
 * connection receives the root's structure events, and each wait re-checks its condition after
 * every such event. awaitShown finds Zoriva's monitor in the client's screen list and the cover
 * window framed exactly on it, then attaches a DrawingWatch that counts frames drawn into that
 * window. Picture waits read the monitor with captureStill and compare the frame count with the
 * mark from markFrames. awaitShown must succeed first, because read, awaitRest, awaitPicture and
 * recordPictures dereference m_screen and m_drawings.
 */
#include "CallView.hpp"

#include <cstdlib>

#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/x11/testing/AwaitEvents.hpp"

namespace zoriva::testing {

namespace {

using Clock = std::chrono::steady_clock;
using x11::testing::DeskWindow;
using x11::testing::SharedFrame;
using x11::testing::SharedScreen;

// The WM_CLASS the cover window must carry; other windows that happen to cover the monitor exactly
// are ignored.
constexpr const char* ourClass = "zoriva";

// Clamped at zero, so a deadline that has already passed gives a zero wait rather than a negative
// one.
std::chrono::milliseconds left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

CallView::CallView(x11::testing::HeadlessDesk& desk) : m_desk(desk), m_client(desk.display()) {
    m_events.reset(xcb_connect(desk.display().c_str(), nullptr));
    // Monitors come and go with a root ConfigureNotify only; the cover window maps as the root's child.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The mask is set on this connection only, so these notifications arrive here and nowhere
    // else.
    xcb_change_window_attributes(m_events.get(), desk.root(), XCB_CW_EVENT_MASK, &mask);
    // Sends the request now instead of leaving it in xcb's buffer until the first wait.
    xcb_flush(m_events.get());
}

CallView::~CallView() = default;

std::optional<SharedScreen> CallView::ourScreen() {
    for (SharedScreen& screen : m_client.screens()) {
        // Returns the first listed screen whose name isOurMonitorName accepts.
        if (host::isOurMonitorName(screen.name)) return std::move(screen);
    }
    return std::nullopt;
}

std::optional<DeskWindow> CallView::coverWindow(const SharedScreen& screen) {
    const PixelRect monitor{screen.x, screen.y, screen.width, screen.height};
    for (DeskWindow& window : x11::testing::deskWindows(m_desk.connection(), m_desk.root())) {
        // The frame must equal the monitor exactly: for a monitor at (1920, 0) sized 1280×1024, a
        // window one pixel off or not yet viewable does not count.
        if (window.viewable && window.wmClass == ourClass && window.frame == monitor) return std::move(window);
    }
    return std::nullopt;
}

::testing::AssertionResult CallView::awaitShown(std::chrono::milliseconds patience) {
    std::optional<DeskWindow> cover;
    const bool shown = x11::testing::awaitEvents(
        m_events.get(),
        [&] {
            // Both are looked up again on every event, so a monitor that is replaced or moved is
            // found anew.
            m_screen = ourScreen();
            cover = m_screen ? coverWindow(*m_screen) : std::nullopt;
            return cover.has_value();
        },
        patience);
    if (!shown) {
        // m_screen still holds the last lookup, which tells the two failures apart.
        return ::testing::AssertionFailure() << (m_screen ? "Zoriva's monitor " + m_screen->name + " has no cover window"
                                                          : std::string("no monitor of Zoriva's is listed"));
    }
    // Frame counting starts only here, on the window just found; m_mark stays 0 until markFrames.
    m_drawings = std::make_unique<x11::testing::DrawingWatch>(m_desk.display(), cover->window);
    return ::testing::AssertionSuccess();
}

bool CallView::awaitRootChange(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    return x11::testing::awaitEvents(m_events.get(), done, patience);
}

bool CallView::awaitRest(std::chrono::milliseconds quiet, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    // Each frame seen within `quiet` restarts the quiet period. The deadline is checked only after
    // a frame, so the wait can run up to `quiet` past `patience`.
    while (m_drawings->awaitNext(quiet)) {
        if (Clock::now() >= deadline) return false;
    }
    return true;
}

SharedFrame CallView::read() { return m_client.capture(*m_screen); }

void CallView::markFrames() {
    // Frames already drawn are taken in first, so the mark covers them and the next wait counts
    // only newer ones.
    m_drawings->drain();
    m_mark = m_drawings->count();
}

PictureWait CallView::awaitPicture(const std::function<bool(const SharedFrame&)>& good,
                                   std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    PictureWait wait;
    for (;;) {
        // Held still, the picture read is the one the frames counted left.
        wait.frame = m_client.captureStill(*m_screen, [&] {
            // Counted while the picture is held still, so `frames` matches the picture actually
            // read.
            m_drawings->collect();
            wait.frames = m_drawings->count() - m_mark;
        });
        wait.good = good(*wait.frame);
        if (wait.good) return wait;
        m_drawings->collect();
        // More frames arrived after the read, so the picture is read again at once without
        // waiting.
        if (m_drawings->count() - m_mark > wait.frames) continue;
        // At the deadline the last read is returned with good still false.
        if (!m_drawings->awaitNext(left(deadline))) return wait;
    }
}

std::vector<PictureWait> CallView::recordPictures(const std::function<bool(const SharedFrame&)>& last,
                                                 std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    std::vector<PictureWait> pictures;
    for (;;) {
        // A slot is added on every pass, so failing pictures are kept too; the last entry is
        // either the one `last` accepted or the final read at the deadline.
        PictureWait& picture = pictures.emplace_back();
        picture.frame = m_client.captureStill(*m_screen, [&] {
            m_drawings->collect();
            picture.frames = m_drawings->count() - m_mark;
        });
        picture.good = last(*picture.frame);
        if (picture.good) return pictures;
        m_drawings->collect();
        if (m_drawings->count() - m_mark > picture.frames) continue;
        if (!m_drawings->awaitNext(left(deadline))) return pictures;
    }
}

}  // namespace zoriva::testing
