// The Stage window on a real X server, as a meeting application sees it: the
// compositor renders a known frame, the sink presents it, and a client that
// shares the window reads its pixels through Composite. Also closing, the
// saved frame, and what a run leaves behind.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <functional>

#include <xcb/xcb.h>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/sinks/StageWindowFrame.hpp"
#include "zoriva/sinks/StageWindowSink.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"
#include "zoriva/x11/testing/ProcessCensus.hpp"


namespace zoriva {
namespace {

using x11::testing::DeskOptions;
using x11::testing::ExpectedPixel;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;
using x11::testing::SharedFrame;

// The size every test starts the sink with and the compositor renders at; the three block colours
// are the ones knownPixel hands back for the matching areas of knownFrame.
constexpr PixelSize canvas{640, 360};
constexpr std::uint32_t topLeft = 0xD02818, topRight = 0x18B048, bottom = 0x2040E0;

// A row of alternating black and white pixels makes any scaling or offset show.
std::shared_ptr<MemorySurface> stripes(std::int64_t width, std::int64_t height) {
    // Pixels take four bytes in row-major order, so pixel (x, y) starts at byte (y * width + x) *
    // 4. Only the first three bytes of each even column are set to 255, and the fourth keeps what
    // filled gave it. With width 640 that makes columns 0, 2, … 638 white, which is 320 white
    // pixels per row.
    auto surface = MemorySurface::filled(width, height, 0x000000);
    auto bytes = surface->bytes();
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; x += 2) std::fill_n(bytes.begin() + (y * width + x) * 4, 3, 255);
    }
    return surface;
}

// Each caller gives a destination the same pixel size as its surface, which is why knownPixel can
// read the layout straight from the destination rectangles.
RenderTile unity(std::shared_ptr<Surface> surface, Rect dst) {
    return {.source = tileSource::Surface{std::move(surface)}, .srcRect = {0, 0, 1, 1}, .dstRect = dst};
}

// The four tiles cover the whole 640x360 canvas, so the black background never shows: two 320x300
// blocks across the top, the stripe band on rows 300 to 319, and the bottom band on rows 320 to
// 359.
RenderFrame knownFrame() {
    return {.canvas = canvas,
            .background = RGBA::hex(0x000000),
            .tiles = {unity(MemorySurface::filled(320, 300, topLeft), {0, 0, 320, 300}),
                      unity(MemorySurface::filled(320, 300, topRight), {320, 0, 320, 300}),
                      unity(stripes(640, 20), {0, 300, 640, 20}),
                      unity(MemorySurface::filled(640, 40, bottom), {0, 320, 640, 40})}};
}

// Mirrors knownFrame pixel for pixel. For example, (321, 10) is topRight, (4, 305) is white
// because the column is even, (5, 305) is black, and (0, 340) is bottom.
std::uint32_t knownPixel(std::int32_t x, std::int32_t y) {
    if (y < 300) return x < 320 ? topLeft : topRight;
    if (y < 320) return x % 2 == 0 ? 0xFFFFFF : 0x000000;
    return bottom;
}

::testing::AssertionResult shows(const SharedFrame& frame, PixelSize size, const ExpectedPixel& expected,
                                 const std::string& name) {
    // Sizes are compared first, so mismatchedPixels only ever sees a frame of the expected size;
    // the failure message reports the size the window actually has.
    if (frame.width != size.width || frame.height != size.height) {
        return ::testing::AssertionFailure() << "the window is " << frame.width << "x" << frame.height;
    }
    // On a mismatch the failure names the comparison PNGs, written under `name`, so the two images
    // can be inspected after the run.
    const auto wrong = x11::testing::mismatchedPixels(frame, expected, 1);
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ; see "
                                         << x11::testing::writeComparisonPngs(name, frame, expected);
}

// Gives "Suite.Test", which callers use as the base of the PNG names; suffixes such as ".tall" or
// ".1280" keep the images of one test apart.
std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Read on the desk's own connection, not the sink's. The close test uses it to see that the window
// is gone, and the cycle test uses it to see that no window is left behind.
std::vector<xcb_window_t> rootChildren(xcb_connection_t* c, xcb_window_t root) {
    const auto tree = x11::reply(c, "QueryTree", xcb_query_tree(c, root), xcb_query_tree_reply);
    const auto* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Reads at most 64 32-bit units and returns the raw bytes, embedded NULs included. That is why
// WM_CLASS compares against a 14-byte literal and _NET_WM_PID comes back as 4 bytes. A failed
// reply gives an empty string.
std::string property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    const auto value = x11::reply(c, "GetProperty", xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                  xcb_get_property_reply);
    if (!value) return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(value.get()));
    const int length = xcb_get_property_value_length(value.get());
    return {bytes, bytes + length};
}

class StageWindowSinkTest : public ::testing::Test {
protected:
    // The order matters because each step uses the one before it: the connection, then the router
    // on it, then a GL context on the same display, then one render of knownFrame into `picture`,
    // and only then the sink, which is handed all of these.
    explicit StageWindowSinkTest(DeskOptions options = {}) : desk(std::move(options)) {
        auto opened = x11::X11Connection::open(desk.display());
        connection = std::move(opened.connection);
        router = std::make_unique<x11::EventRouter>(*connection);
        gl = GlContext::makeOnX11(desk.display().c_str());
        compositor = std::make_unique<GlCompositor>(gl, nullptr, std::nullopt);
        picture = compositor->renderAndWait(knownFrame());
        sink = std::make_unique<StageWindowSink>(*connection, *router, scheduler, settings, gl);
    }
    // Destroys the sink while the connection, router, scheduler, settings and GL context it was
    // given are all still alive.
    ~StageWindowSinkTest() override { sink.reset(); }

    // Hands the sink its events until `done`, or fails after 5 s.
    bool pumpUntil(const std::function<bool()>& done) {
        // Pending events are dispatched before `done` is checked, so a condition already met by
        // queued events returns at once. Between rounds it waits at most 50 ms for the
        // connection's descriptor to become readable.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            router->dispatchPending();
            if (done()) return true;
            pollfd watched{connection->fileDescriptor(), POLLIN, 0};
            poll(&watched, 1, 50);
        }
        return false;
    }
    // The sink's pictures reach the server on a connection of the
    // presenter's, so the window is read until it shows `expected` (handing
    // the sink its events meanwhile), or for 5 s.
    ::testing::AssertionResult showsSoon(MeetingClient& client, PixelSize size, const ExpectedPixel& expected,
                                         const std::string& name) {
        // Callers must have started the sink, since the window is dereferenced unchecked.
        const xcb_window_t window = *sink->window();
        SharedFrame frame;
        // The result of pumpUntil is dropped on purpose: shows() then judges the last captured
        // frame, so a timeout still yields a message with the real size or the PNG paths.
        pumpUntil([&] {
            frame = client.captureWindow(window);
            return frame.width == size.width && frame.height == size.height &&
                   x11::testing::mismatchedPixels(frame, expected, 1) == 0;
        });
        return shows(frame, size, expected, name);
    }
    // The geometry supplies the size, and the translation of (0, 0) to the root supplies the
    // window's position on the screen whatever its parent is. Either reply failing, for instance
    // because the window is gone, gives nullopt.
    std::optional<StageWindowFrame> frameOnScreen() {
        xcb_connection_t* c = desk.connection();
        const xcb_window_t window = *sink->window();
        const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, window), xcb_get_geometry_reply);
        const auto corner = x11::reply(c, "TranslateCoordinates", xcb_translate_coordinates(c, window, desk.root(), 0, 0),
                                       xcb_translate_coordinates_reply);
        if (!geometry || !corner) return std::nullopt;
        return StageWindowFrame{corner->dst_x, corner->dst_y, geometry->width, geometry->height};
    }

    HeadlessDesk desk;
    std::unique_ptr<x11::X11Connection> connection;
    std::unique_ptr<x11::EventRouter> router;
    // Tasks the sink posts wait here until a test calls runPending, which is what lets the close
    // test count them before they run.
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    std::shared_ptr<GlContext> gl;
    std::unique_ptr<GlCompositor> compositor;
    std::shared_ptr<Surface> picture;
    std::unique_ptr<StageWindowSink> sink;
};

class StageWindowSinkManagedTest : public StageWindowSinkTest {
protected:
    // With a window manager on the desk, the sink's window is framed as it is for a meeting
    // application on a real desktop.
    StageWindowSinkManagedTest() : StageWindowSinkTest({.windowManager = true}) {}
};

TEST_F(StageWindowSinkManagedTest, AMeetingAppSharingTheWindowReceivesTheStageExactly) {
    ASSERT_TRUE(picture);
    sink->start(canvas);
    ASSERT_TRUE(sink->isRunning());
    const xcb_window_t window = *sink->window();
    xcb_connection_t* c = desk.connection();
    // WM_CLASS holds two NUL-terminated strings, instance then class, which makes 14 bytes in all.
    EXPECT_EQ(property(c, window, XCB_ATOM_WM_CLASS), std::string("zoriva\0zoriva\0", 14));
    EXPECT_EQ(property(c, window, XCB_ATOM_WM_NAME), "Zoriva");
    const std::string pid = property(c, window, connection->atoms()["_NET_WM_PID"]);
    // _NET_WM_PID is a single 32-bit value, so its 4 bytes are read in the client's own byte order
    // and compared with this process's id.
    ASSERT_EQ(pid.size(), 4u);
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(pid.data()), std::uint32_t(getpid()));

    MeetingClient client(desk.display());
    // The test waits until the sink reports native pixels before presenting, so the captured frame
    // must match knownPixel at 1:1.
    ASSERT_TRUE(pumpUntil([&] { return sink->showsNativePixels(); }));
    EXPECT_EQ(sink->present(picture), PresentResult::shown);
    EXPECT_TRUE(showsSoon(client, canvas, knownPixel, testName()));
}

// The engine draws nothing while the Stage is still; a resized window shows
// the last picture again by itself, letterboxed.
TEST_F(StageWindowSinkTest, AResizedWindowShowsTheLastPictureLetterboxedInBlack) {
    sink->start(canvas);
    const xcb_window_t window = *sink->window();
    MeetingClient client(desk.display());
    EXPECT_EQ(sink->present(picture), PresentResult::shown);
    // Only the width grows, so the picture keeps scale 1 and is centred: (800 - 640) / 2 = 80
    // black columns on each side. For example, x = 85 shows knownPixel(5, y).
    desk.moveWindow(window, 0, 0, 800, 360);
    const auto expected = [](std::int32_t x, std::int32_t y) {
        return x < 80 || x >= 720 ? 0x000000 : knownPixel(x - 80, y);
    };
    EXPECT_TRUE(showsSoon(client, {800, 360}, expected, testName()));

    // Now the height grows instead, giving (480 - 360) / 2 = 60 black rows above and below the
    // picture.
    desk.moveWindow(window, 0, 0, 640, 480);
    const auto tall = [](std::int32_t x, std::int32_t y) {
        return y < 60 || y >= 420 ? 0x000000 : knownPixel(x, y - 60);
    };
    EXPECT_TRUE(showsSoon(client, {640, 480}, tall, testName() + ".tall"));
}

// Resized to twice the canvas and to half of it, the window is covered by the
// picture with no bar and no strip left from the size before: the corners
// show the corner blocks, and the blocks keep their colours away from their
// edges, where the scaling blends neighbours.
TEST_F(StageWindowSinkTest, TheNextPictureFillsTheResizedWindowExactly) {
    sink->start(canvas);
    MeetingClient client(desk.display());
    EXPECT_EQ(sink->present(picture), PresentResult::shown);
    for (const PixelSize size : {PixelSize{1280, 720}, PixelSize{320, 180}}) {
        desk.moveWindow(*sink->window(), 0, 0, std::uint16_t(size.width), std::uint16_t(size.height));
        // Waits until the server has applied the new size, so the present that follows draws for
        // it.
        ASSERT_TRUE(pumpUntil([&] { return frameOnScreen()->width == size.width; }));
        EXPECT_EQ(sink->present(picture), PresentResult::shown);
        // The scale is 2 for 1280x720 and 0.5 for 320x180.
        const double scale = double(size.width) / canvas.width;
        const auto expected = [&](std::int32_t x, std::int32_t y, const SharedFrame& frame) -> std::uint32_t {
            // Maps each pixel centre back onto the canvas. Pixels near the block boundaries and in
            // the stripe band are taken as they are. For example, at scale 2, x = 641 gives sx =
            // 320.75, which is within 2 of 320, so it counts as blended. At scale 0.5, (10, 10)
            // gives (21, 21), which must be topLeft.
            const double sx = (x + 0.5) / scale, sy = (y + 0.5) / scale;
            const bool blended = std::abs(sx - 320) < 2 || std::abs(sy - 300) < 2 || (sy > 298 && sy < 322);
            return blended ? frame.rgb(x, y) : knownPixel(std::int32_t(sx), std::int32_t(sy));
        };
        SharedFrame frame;
        pumpUntil([&] {
            frame = client.captureWindow(*sink->window());
            return frame.width == size.width && frame.height == size.height &&
                   x11::testing::mismatchedPixels(frame, [&](auto x, auto y) { return expected(x, y, frame); }, 1) == 0;
        });
        EXPECT_TRUE(shows(frame, size, [&](auto x, auto y) { return expected(x, y, frame); },
                          testName() + "." + std::to_string(size.width)));
        // A leftover bar or strip from the earlier size would darken a corner, so the three
        // corners are also checked against the exact block colours.
        EXPECT_EQ(frame.rgb(0, 0), topLeft);
        EXPECT_EQ(frame.rgb(size.width - 1, 0), topRight);
        EXPECT_EQ(frame.rgb(size.width - 1, size.height - 1), bottom);
    }
}

TEST_F(StageWindowSinkTest, CloseRequestStopsTheSinkThenCallsOnCloseOnce) {
    int closed = 0;
    sink->onClose = [&] {
        EXPECT_FALSE(sink->isRunning());
        ++closed;
    };
    sink->start(canvas);
    const xcb_window_t window = *sink->window();
    // Builds the WM_DELETE_WINDOW request a window manager sends. Format 32 makes data32 the valid
    // view of the data.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection->atoms()["WM_PROTOCOLS"];
    message.data.data32[0] = connection->atoms()["WM_DELETE_WINDOW"];
    // Sent twice, to show that a repeated close request still calls onClose only once. With an
    // empty event mask, X delivers the event to the client that created the window, which is the
    // sink's connection.
    for (int i = 0; i < 2; ++i) {
        xcb_send_event(desk.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    // Both sends have reached the server before the sink's connection is read.
    desk.sync();
    // Each request leaves exactly one deferred task and does nothing else inside the handler.
    ASSERT_TRUE(pumpUntil([&] { return scheduler.pendingCount() == 2; }));
    EXPECT_TRUE(sink->isRunning());  // never torn down inside the event's own handler
    // Running both tasks stops the sink once; the second task finds it already stopped and does
    // not call onClose again.
    scheduler.runPending();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(sink->isRunning());
    const auto children = rootChildren(desk.connection(), desk.root());
    EXPECT_EQ(std::count(children.begin(), children.end(), window), 0);
}

TEST_F(StageWindowSinkTest, TheFrameIsSavedOnStopAndRestoredOnStart) {
    sink->start(canvas);
    // The sink saves the frame on stop as "x y w h", separated by spaces, and start reads it back.
    desk.moveWindow(*sink->window(), 100, 120, 800, 450);
    sink->stop();
    EXPECT_EQ(settings.string("app.zoriva.stage-window"), "100 120 800 450");
    sink->start(canvas);
    EXPECT_EQ(frameOnScreen(), (StageWindowFrame{100, 120, 800, 450}));
}

// The desk's one monitor is 1920x1080; the default frame is the canvas's
// native size centred on it.
TEST_F(StageWindowSinkTest, ASavedFrameIsCorrectedOrRefusedWithALogLine) {
    // Heights follow the canvas's 16:9 aspect, for example 320 * 360 / 640 = 180 and 1000 * 9 / 16
    // = 562.5, which becomes 563. The default frame is ((1920 - 640) / 2, (1080 - 360) / 2) =
    // (640, 360). Only refusals log an error; corrections log nothing.
    const struct {
        std::string saved;
        StageWindowFrame opened;
        bool logged;
    } cases[] = {
        {"50 60 960 540", {50, 60, 960, 540}, false},
        {"50 60 200 100", {50, 60, 320, 180}, false},   // widened to 320, the canvas's aspect
        {"50 60 1000 100", {50, 60, 1000, 563}, false},  // the height follows the width
        {"garbage", {640, 360, 640, 360}, true},
        {"50 60 0 540", {640, 360, 640, 360}, true},
        {"5000 5000 640 360", {640, 360, 640, 360}, true},  // nowhere on the screen
    };
    for (const auto& c : cases) {
        settings.setString("app.zoriva.stage-window", c.saved);
        // A fresh recorder in each case counts only that start's lines.
        LogRecorder log;
        sink->start(canvas);
        EXPECT_EQ(frameOnScreen(), c.opened) << c.saved;
        const auto lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const LogLine& line) { return line.level == LogLevel::error; }),
                  c.logged ? 1 : 0)
            << c.saved;
        // Stopping saves the current frame, but the next case overwrites the setting before it
        // starts.
        sink->stop();
    }
}

TEST_F(StageWindowSinkTest, ACanvasBelowOnePixelIsRefusedAndANewCanvasReshapes) {
    // A width or height below 1 throws invalidCanvas and leaves the sink stopped.
    for (const PixelSize bad : {PixelSize{0, 360}, PixelSize{640, 0}, PixelSize{-1, -1}}) {
        try {
            sink->start(bad);
            ADD_FAILURE() << "started with " << bad;
        } catch (const StageWindowSink::StartError& error) {
            EXPECT_EQ(error.kind(), StageWindowSink::StartError::Kind::invalidCanvas);
        }
        EXPECT_FALSE(sink->isRunning());
    }
    sink->start(canvas);
    // Starting while already running takes the new canvas. The window keeps its 640 width and
    // takes the square aspect, so it becomes 640x640.
    sink->start({1000, 1000});
    EXPECT_EQ(sink->canvas(), (PixelSize{1000, 1000}));
    ASSERT_TRUE(pumpUntil([&] { return frameOnScreen()->height == 640; }));
    EXPECT_EQ(frameOnScreen()->width, 640);
}

TEST_F(StageWindowSinkTest, StartAndStopCyclesLeaveNoWindowsOrDescriptorsBehind) {
    // One cycle runs before the baseline is taken, so anything the first start sets up once and
    // keeps is not counted.
    sink->start(canvas);
    EXPECT_EQ(sink->present(picture), PresentResult::shown);
    sink->stop();
    const auto windows = rootChildren(desk.connection(), desk.root());
    const std::size_t descriptors = x11::testing::openDescriptorCount();
    // Over 25 cycles, a window or descriptor left behind by each cycle shows up as a difference
    // from the baseline.
    for (int cycle = 0; cycle < 25; ++cycle) {
        sink->start(canvas);
        EXPECT_EQ(sink->present(picture), PresentResult::shown);
        sink->stop();
    }
    EXPECT_EQ(rootChildren(desk.connection(), desk.root()), windows);
    EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
    // Once stopped, the sink has no window.
    EXPECT_FALSE(sink->window());
}

}  // namespace
}  // namespace zoriva

namespace {
// Keeps Mesa's driver loaded to the end of the process, so that the leak
// checker can name the frames of whatever it reports.
// Mesa's on-disk shader cache is off first: a stale entry can pass for a
// successful compile.
const auto* keepDriverLoaded = [] {
    // The variable is set before the first context is made, so Mesa sees it when the driver loads.
    // The context is never freed, which keeps the driver loaded until the process exits.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return new std::shared_ptr<zoriva::GlContext>(zoriva::GlContext::makeSurfaceless());
}();
}  // namespace
