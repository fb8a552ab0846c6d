// What a meeting application shares of the virtual display: the picture the
// compositor rendered, presented on the cover window through OpenGL and read
// back from the root over the monitor with ShmGetImage, as a client does;
// also while another client keeps taking the cover away.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>

#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/RenderFrame.hpp"
#include "zoriva/sinks/VirtualDisplaySink.hpp"
#include "zoriva/sinks/X11VirtualDisplayDesk.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"
#include "zoriva/x11/testing/X11TestLoop.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {
namespace {

// EGL unloads Mesa's software driver before the leak check runs at exit, and
// the blocks only the driver's globals point to then look leaked. Held
// loaded, they stay reachable.
void holdSoftwareDriverLoaded() {
    (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}

using x11::testing::RealTimeScheduler;
using x11::testing::X11TestLoop;
using x11::testing::connect;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;
using x11::testing::SharedFrame;

constexpr std::uint32_t background = 0x203040;
constexpr std::uint32_t first = 0xC03010;
constexpr std::uint32_t second = 0x20A0F0;
constexpr int cell = 8;
// The tile: a checkerboard drawn one source pixel per canvas pixel.
constexpr int tileX = 320;
constexpr int tileY = 180;
constexpr int tileWidth = 640;
constexpr int tileHeight = 360;

std::uint32_t checker(int x, int y) {
    return ((x / cell + y / cell) % 2 == 0) ? first : second;
}

std::shared_ptr<MemorySurface> checkerboard() {
    auto surface = MemorySurface::make(tileWidth, tileHeight);
    const auto bytes = surface->bytes();
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < tileWidth; ++x) {
            const std::uint32_t rgb = checker(x, y);
            std::uint8_t* pixel =
                &bytes[std::size_t(y) * surface->bytesPerRow() + std::size_t(x) * 4];
            pixel[0] = rgb & 0xFF;
            pixel[1] = (rgb >> 8) & 0xFF;
            pixel[2] = (rgb >> 16) & 0xFF;
            pixel[3] = 0xFF;
        }
    }
    return surface;
}

// Worked out from the frame's description, not from the compositor.
std::uint32_t expected(std::int32_t x, std::int32_t y) {
    const bool onTile = x >= tileX && x < tileX + tileWidth && y >= tileY && y < tileY + tileHeight;
    return onTile ? checker(x - tileX, y - tileY) : background;
}

TEST(X11VirtualDisplayPicture, AMeetingClientReadsExactlyThePictureTheCompositorRenderedAfterEachStart) {
    holdSoftwareDriverLoaded();
    HeadlessDesk desk({.monitors = {{.width = 1920, .height = 1080, .primary = true}}});
    setenv("DISPLAY", desk.display().c_str(), 1);
    const auto connection = connect(desk.display());
    x11::EventRouter router(*connection);
    RealTimeScheduler scheduler;
    X11TestLoop loop{*connection, router, scheduler};
    const std::shared_ptr<GlContext> context = GlContext::makeOnX11(desk.display().c_str());
    GlCompositor compositor(context, nullptr, std::nullopt);
    VirtualDisplaySink sink("Zoriva", scheduler,
                            std::make_unique<X11VirtualDisplayDesk>(*connection, router, context),
                            VirtualDisplayHostCommand{ZORIVA_RANDR_HOST, {}});
    // A restart makes a new cover window on the same connection, which must
    // reach the server before OpenGL looks it up on its own.
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        sink.start(PixelSize::p720);
        ASSERT_TRUE(loop.until([&] { return sink.isCovered(); }));

        const RenderFrame frame{.canvas = PixelSize::p720,
                                .background = RGBA::hex(background),
                                .tiles = {{.source = tileSource::Surface{checkerboard()},
                                           .srcRect = {0, 0, 1, 1},
                                           .dstRect = {tileX, tileY, tileWidth, tileHeight}}}};
        const auto picture = compositor.renderAndWait(frame);
        ASSERT_TRUE(picture);
        ASSERT_EQ(sink.present(picture), PresentResult::shown);

        MeetingClient client(desk.display());
        const auto screen = client.screen("ZORIVA-5A52-5631-050002D0");
        ASSERT_TRUE(screen);
        SharedFrame shared;
        loop.until(
            [&] {
                shared = client.capture(*screen);
                return x11::testing::mismatchedPixels(shared, expected, 1) == 0;
            },
            std::chrono::seconds(2));
        ASSERT_EQ(shared.width, 1280);
        ASSERT_EQ(shared.height, 720);
        const std::int64_t mismatched = x11::testing::mismatchedPixels(shared, expected, 1);
        EXPECT_EQ(mismatched, 0) << "see "
                                 << x11::testing::writeComparisonPngs("virtual-display-picture", shared,
                                                                      expected);
        sink.stop();
    }
}

constexpr std::uint32_t intruderColour = 0x10F010;  // in no picture the test presents

std::int64_t intruderPixels(const SharedFrame& frame) {
    std::int64_t found = 0;
    for (std::int32_t y = 0; y < frame.height; ++y) {
        for (std::int32_t x = 0; x < frame.width; ++x) found += frame.rgb(x, y) == intruderColour ? 1 : 0;
    }
    return found;
}

xcb_window_t topChild(xcb_connection_t* c, xcb_window_t root) {
    const auto tree = x11::reply(c, "QueryTree", xcb_query_tree(c, root), xcb_query_tree_reply);
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    return count > 0 ? xcb_query_tree_children(tree.get())[count - 1] : XCB_NONE;
}

void sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// Another client unmaps the cover, destroys it, or raises a window of its own
// over it, a hundred times each, with that window lying on the display all
// along: once Zoriva has handled what the server told it, a call reading the
// display sees none of the intruder's pixels, and the picture comes back.
TEST(X11VirtualDisplayPicture, AClientTakingTheCoverAwayNeverShowsInTheCall) {
    holdSoftwareDriverLoaded();
    HeadlessDesk desk({.monitors = {{.width = 1920, .height = 1080, .primary = true}}});
    setenv("DISPLAY", desk.display().c_str(), 1);
    const auto connection = connect(desk.display());
    x11::EventRouter router(*connection);
    RealTimeScheduler scheduler;
    X11TestLoop loop{*connection, router, scheduler};
    const std::shared_ptr<GlContext> context = GlContext::makeOnX11(desk.display().c_str());
    GlCompositor compositor(context, nullptr, std::nullopt);
    VirtualDisplaySink sink("Zoriva", scheduler,
                            std::make_unique<X11VirtualDisplayDesk>(*connection, router, context),
                            VirtualDisplayHostCommand{ZORIVA_RANDR_HOST, {}});
    std::vector<VirtualDisplayInterruption> interruptions;
    sink.onInterruption = [&](VirtualDisplayInterruption why) { interruptions.push_back(why); };
    sink.start(PixelSize::p720);
    ASSERT_TRUE(loop.until([&] { return sink.isCovered(); }, std::chrono::seconds(20)));
    const auto picture = compositor.renderAndWait({.canvas = PixelSize::p720,
                                                   .background = RGBA::hex(background),
                                                   .tiles = {{.source = tileSource::Surface{checkerboard()},
                                                              .srcRect = {0, 0, 1, 1},
                                                              .dstRect = {tileX, tileY, tileWidth, tileHeight}}}});
    ASSERT_TRUE(picture);
    ASSERT_EQ(sink.present(picture), PresentResult::shown);

    const Rect frame = *sink.displayFrame();
    xcb_connection_t* intruder = desk.connection();
    const xcb_window_t window = desk.openWindow({.x = std::int32_t(frame.x), .y = std::int32_t(frame.y),
                                                 .width = std::uint16_t(frame.width),
                                                 .height = std::uint16_t(frame.height),
                                                 .colour = intruderColour,
                                                 .overrideRedirect = true});
    MeetingClient client(desk.display());
    const auto screen = client.screen("ZORIVA-5A52-5631-050002D0");
    ASSERT_TRUE(screen);
    const std::function<void(xcb_window_t)> faults[] = {
        [&](xcb_window_t cover) { xcb_unmap_window(intruder, cover); },
        [&](xcb_window_t cover) { xcb_destroy_window(intruder, cover); },
        [&](xcb_window_t) {
            const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
            xcb_configure_window(intruder, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        },
    };
    const char* names[] = {"unmapped", "destroyed", "covered"};
    std::int64_t seen = 0;
    for (int round = 0; round < 100; ++round) {
        for (std::size_t fault = 0; fault < std::size(faults); ++fault) {
            loop.settle();
            const xcb_window_t cover = topChild(intruder, desk.root());
            ASSERT_NE(cover, window) << names[fault] << ", round " << round;
            faults[fault](cover);
            sync(intruder);
            // Zoriva hears of it, answers, and the server has carried the answer out.
            loop.settle();
            loop.settle();
            const std::int64_t found = intruderPixels(client.capture(*screen));
            EXPECT_EQ(found, 0) << names[fault] << ", round " << round;
            seen += found;
        }
    }
    std::cout << "Intruder pixels in the call after 300 faults: " << seen << "\n";
    RecordProperty("intruderPixels", std::to_string(seen));
    EXPECT_TRUE(interruptions.empty());
    EXPECT_TRUE(sink.isCovered());
    SharedFrame shared;
    EXPECT_TRUE(loop.until([&] {
        shared = client.capture(*screen);
        return x11::testing::mismatchedPixels(shared, expected, 1) == 0;
    }, std::chrono::seconds(2))) << "the picture did not come back; see "
                                 << x11::testing::writeComparisonPngs("cover-put-back", shared, expected);
    sink.stop();
}

}  // namespace
}  // namespace zoriva
