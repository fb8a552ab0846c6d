// The presenter on a real X server, by each route: what a window shows after
// a present, as a client sharing the window reads it through Composite,
// against pictures worked out here; refusals, resizes, a vanished window,
// and the context that was current before.
#include <gtest/gtest.h>

#include <algorithm>

#include <EGL/egl.h>

#include <xcb/res.h>

#include <chrono>
#include <cstdio>

#include "ImageFixture.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/render/GlWindowPresenter.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"

#include <X11/Xlib-xcb.h>

namespace zoriva::testing {
namespace {

using x11::testing::ExpectedPixel;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;
using x11::testing::SharedFrame;

constexpr PixelSize canvas{160, 90};
constexpr std::uint32_t stageBackground = 0x102030;
constexpr std::uint32_t left = 0xE03010;
constexpr std::uint32_t right = 0x20C040;
constexpr std::uint32_t bars = 0x5A0A7F;

std::shared_ptr<MemorySurface> checkerboard(std::int64_t width, std::int64_t height) {
    auto surface = MemorySurface::filled(width, height, 0x000000);
    auto bytes = surface->bytes();
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = (y & 1); x < width; x += 2) {
            std::fill_n(bytes.begin() + (y * width + x) * 4, 3, std::uint8_t(255));
        }
    }
    return surface;
}

RenderTile unity(std::shared_ptr<Surface> surface, Rect dst) {
    return {.source = tileSource::Surface{std::move(surface)}, .srcRect = {0, 0, 1, 1}, .dstRect = dst};
}

// Two solid blocks over a one-pixel checkerboard, the background showing in
// a strip on the right; every tile at one source pixel per canvas pixel.
RenderFrame knownFrame() {
    return {.canvas = canvas,
            .background = RGBA::hex(stageBackground),
            .tiles = {unity(MemorySurface::filled(70, 40, left), {0, 0, 70, 40}),
                      unity(MemorySurface::filled(80, 40, right), {70, 0, 80, 40}),
                      unity(checkerboard(150, 50), {0, 40, 150, 50})}};
}

std::uint32_t knownPixel(std::int32_t x, std::int32_t y) {
    if (x >= 150) return stageBackground;
    if (y < 40) return x < 70 ? left : right;
    return ((x + y - 40) & 1) == 0 ? 0xFFFFFF : 0x000000;
}

// Every request the GL connection sent has been handled by the server.
void syncGl(const GlContext& context) {
    xcb_connection_t* c = XGetXCBConnection(static_cast<Display*>(context.nativeDisplay()));
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

using Route = GlWindowPresenter::Route;

::testing::AssertionResult shows(const SharedFrame& frame, const ExpectedPixel& expected, const std::string& name,
                                 int tolerance = 1) {
    if (frame.width == 0) return ::testing::AssertionFailure() << "the window was not viewable";
    const auto wrong = x11::testing::mismatchedPixels(frame, expected, tolerance);
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ; see "
                                         << x11::testing::writeComparisonPngs(name, frame, expected);
}

std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');  // a parameterised name is no path
    return name;
}

// X resources the server holds for all its clients.
std::int64_t serverResources(xcb_connection_t* c) {
    const auto clients =
        x11::reply(c, "ResQueryClients", xcb_res_query_clients(c), xcb_res_query_clients_reply);
    std::int64_t total = 0;
    for (auto it = xcb_res_query_clients_clients_iterator(clients.get()); it.rem > 0; xcb_res_client_next(&it)) {
        const auto resources = x11::reply(c, "ResQueryClientResources",
                                          xcb_res_query_client_resources(c, it.data->resource_base),
                                          xcb_res_query_client_resources_reply);
        if (!resources) continue;
        for (auto type = xcb_res_query_client_resources_types_iterator(resources.get()); type.rem > 0;
             xcb_res_type_next(&type)) {
            total += type.data->count;
        }
    }
    return total;
}

class GlWindowPresenterTest : public ::testing::TestWithParam<Route> {
protected:
    static void SetUpTestSuite() {
        // Keeps the driver loaded to the end, so the leak checker can name frames.
        testContext();
        desk = new HeadlessDesk();
        context = new std::shared_ptr<GlContext>(GlContext::makeOnX11(desk->display().c_str()));
        compositor = new GlCompositor(*context, nullptr, std::nullopt);
        picture = new std::shared_ptr<Surface>(compositor->renderAndWait(knownFrame()));
    }
    static void TearDownTestSuite() {
        delete picture;
        delete compositor;
        delete context;
        delete desk;
    }

    xcb_window_t openWindow(std::uint16_t width, std::uint16_t height) {
        return desk->openWindow({.x = 10, .y = 10, .width = width, .height = height, .overrideRedirect = true});
    }
    std::unique_ptr<GlWindowPresenter> presenterFor(xcb_window_t window, PixelSize size = canvas) {
        return GlWindowPresenter::make(*context, window, size, "sinks.window", GetParam());
    }

    static HeadlessDesk* desk;
    static std::shared_ptr<GlContext>* context;
    static GlCompositor* compositor;
    static std::shared_ptr<Surface>* picture;
};

HeadlessDesk* GlWindowPresenterTest::desk = nullptr;
std::shared_ptr<GlContext>* GlWindowPresenterTest::context = nullptr;
GlCompositor* GlWindowPresenterTest::compositor = nullptr;
std::shared_ptr<Surface>* GlWindowPresenterTest::picture = nullptr;

TEST_P(GlWindowPresenterTest, AWindowOfTheCanvasSizeShowsThePictureExactly) {
    ASSERT_TRUE(*picture);
    const xcb_window_t window = openWindow(160, 90);
    auto presenter = presenterFor(window);
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->windowSize(), canvas);
    MeetingClient client(desk->display());
    EXPECT_EQ(presenter->route(), GetParam());
    ASSERT_TRUE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    presenter->finish();
    EXPECT_TRUE(shows(client.captureWindow(window), knownPixel, testName()));
}

// Twice the canvas size, centred in a wider window: the bars are exactly the
// colour given and the blocks keep their colours away from their edges,
// where bilinear scaling blends neighbours.
TEST_P(GlWindowPresenterTest, ALetterboxedPictureHasBarsOfTheGivenColour) {
    const xcb_window_t window = openWindow(400, 240);
    auto presenter = presenterFor(window, {400, 240});
    ASSERT_TRUE(presenter);
    MeetingClient client(desk->display());
    ASSERT_TRUE(presenter->present(*picture, {40, 30, 320, 180}, RGBA::hex(bars)));
    presenter->finish();
    const SharedFrame frame = client.captureWindow(window);
    const auto expected = [&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        if (x < 40 || x >= 360 || y < 30 || y >= 210) return bars;
        const std::int32_t sx = (x - 40) / 2, sy = (y - 30) / 2;
        // At 2:1 a window pixel blends the source pixel it lies in with one
        // neighbour, so the pixel on either side of a colour edge may mix.
        const bool nearEdge = (sx >= 69 && sx <= 70) || (sy >= 39 && sy <= 40) || (sx >= 149 && sx <= 150);
        // Near an edge and over the checkerboard anything the filter gives passes.
        if (nearEdge || (sy >= 40 && sx < 150)) return frame.rgb(x, y);
        return knownPixel(sx, sy);
    };
    EXPECT_TRUE(shows(frame, expected, testName()));
}

// The owner tells the new size; the next picture covers all of it, with no
// strip left from the size before, growing or shrinking.
TEST_P(GlWindowPresenterTest, ThePictureFollowsTheSizeTheOwnerTells) {
    const xcb_window_t window = openWindow(160, 90);
    auto presenter = presenterFor(window);
    ASSERT_TRUE(presenter);
    MeetingClient client(desk->display());
    ASSERT_TRUE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    desk->moveWindow(window, 10, 10, 200, 130);
    presenter->resize({200, 130});
    presenter->resize({0, 130});  // ignored
    EXPECT_EQ(presenter->windowSize(), (PixelSize{200, 130}));
    ASSERT_TRUE(presenter->present(*picture, {20, 20, 160, 90}, RGBA::hex(bars)));
    presenter->finish();
    const auto expected = [](std::int32_t x, std::int32_t y) {
        if (x < 20 || x >= 180 || y < 20 || y >= 110) return bars;
        return knownPixel(x - 20, y - 20);
    };
    EXPECT_TRUE(shows(client.captureWindow(window), expected, testName()));

    desk->moveWindow(window, 10, 10, 120, 70);
    presenter->resize({120, 70});
    ASSERT_TRUE(presenter->present(*picture, {10, 10, 80, 45}, RGBA::hex(bars)));
    presenter->finish();
    const SharedFrame small = client.captureWindow(window);
    ASSERT_EQ(small.width, 120);
    ASSERT_EQ(small.height, 70);
    // At 1:2 each window pixel averages two source pixels: the blocks keep
    // their colours inside, the checkerboard turns grey.
    const auto shrunk = [&](std::int32_t x, std::int32_t y) -> std::uint32_t {
        if (x < 10 || x >= 90 || y < 10 || y >= 55) return bars;
        const std::int32_t sx = (x - 10) * 2, sy = (y - 10) * 2;
        if (sy < 38 && sx < 68) return left;
        if (sy < 38 && sx >= 72 && sx < 148) return right;
        return small.rgb(x, y);
    };
    EXPECT_TRUE(shows(small, shrunk, testName() + ".small"));
}

TEST_P(GlWindowPresenterTest, WhateverWasCurrentBeforeIsCurrentAfter) {
    const xcb_window_t window = openWindow(160, 90);
    auto presenter = presenterFor(window);
    ASSERT_TRUE(presenter);
    ASSERT_TRUE((*context)->makeCurrent());
    ASSERT_TRUE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    EXPECT_TRUE((*context)->isCurrent());

    eglMakeCurrent((*context)->eglDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    ASSERT_TRUE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    presenter.reset();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

// A memory picture would have to be uploaded, hiding a picture that never
// came from the compositor; a texture of another share group names some
// other texture here. Both are refused, logged once, and the window keeps
// showing the last picture.
TEST_P(GlWindowPresenterTest, PicturesNotOfTheShareGroupAreRefusedOnce) {
    const xcb_window_t window = openWindow(160, 90);
    auto presenter = presenterFor(window);
    ASSERT_TRUE(presenter);
    MeetingClient client(desk->display());
    ASSERT_TRUE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    // Its own X connection, so its own EGL display (surfaceless contexts of
    // one process share theirs).
    const auto elsewhere = GlContext::makeOnX11(desk->display().c_str());
    const std::shared_ptr<Surface> foreign = GlSurface::make(elsewhere, 160, 90);
    const std::shared_ptr<Surface> memory = MemorySurface::filled(160, 90, 0xFFFFFF);
    LogRecorder log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(presenter->present(memory, {0, 0, 160, 90}, RGBA::hex(bars)));
        EXPECT_FALSE(presenter->present(foreign, {0, 0, 160, 90}, RGBA::hex(bars)));
    }
    EXPECT_FALSE(presenter->isBroken());
    EXPECT_EQ(log.lines().size(), 1u);
    presenter->finish();
    EXPECT_TRUE(shows(client.captureWindow(window), knownPixel, testName()));
}

TEST_P(GlWindowPresenterTest, AWindowThatIsGoneOrHasNoSizeGetsNoPresenter) {
    LogRecorder log;
    EXPECT_FALSE(presenterFor(0x7FFFFF));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Cannot show the Stage in window 0x7fffff: the window does not exist");
    log.clear();
    EXPECT_FALSE(presenterFor(openWindow(160, 90), {0, 90}));
    ASSERT_EQ(log.lines().size(), 1u);
}

// The owner saw DestroyNotify: nothing more is drawn, and that is logged once.
TEST_P(GlWindowPresenterTest, AWindowItsOwnerSawDestroyedGetsNothingMore) {
    const xcb_window_t window = openWindow(160, 90);
    auto presenter = presenterFor(window);
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    desk->closeWindow(window);
    LogRecorder log;
    presenter->windowDestroyed();
    presenter->windowDestroyed();
    EXPECT_FALSE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    EXPECT_TRUE(presenter->isBroken());
    ASSERT_EQ(log.lines().size(), 1u);
    char expected[96];
    std::snprintf(expected, sizeof expected, "Stopped showing the Stage in window %#x: the window is gone", window);
    EXPECT_EQ(log.lines()[0].text, expected);
    presenter.reset();
    syncGl(**context);
    EXPECT_FALSE((*context)->isLost());
}

// Destroyed by another client before the owner heard of it: the pictures
// sent meanwhile fail on the server, which costs the process nothing, and
// the presenter stops once it learns of it. (Through a window surface, Mesa's
// software path leaks the error of its own size query on each such frame,
// so that route relies on the owner's DestroyNotify alone.)
using GlWindowPresenterSharedMemoryTest = GlWindowPresenterTest;

TEST_P(GlWindowPresenterSharedMemoryTest, AWindowDestroyedBehindTheOwnersBackFailsCleanly) {
    const xcb_window_t window = openWindow(160, 90);
    auto presenter = presenterFor(window);
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    desk->closeWindow(window);
    LogRecorder log;
    for (int i = 0; i < 3; ++i) presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars));
    presenter->finish();
    presenter->windowDestroyed();
    EXPECT_FALSE(presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    EXPECT_TRUE(presenter->isBroken());
    EXPECT_EQ(log.lines().size(), 1u);
    presenter.reset();
    syncGl(**context);
    EXPECT_FALSE((*context)->isLost());
}

TEST_P(GlWindowPresenterTest, MakingAndDroppingPresentersLeavesNoServerResources) {
    const xcb_window_t window = openWindow(160, 90);
    {
        auto first = presenterFor(window);
        ASSERT_TRUE(first && first->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    }
    syncGl(**context);
    const std::int64_t before = serverResources(desk->connection());
    for (int i = 0; i < 10; ++i) {
        auto presenter = presenterFor(window);
        ASSERT_TRUE(presenter && presenter->present(*picture, {0, 0, 160, 90}, RGBA::hex(bars)));
    }
    syncGl(**context);
    // A connection the presenter closed is freed when the server reads its end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (serverResources(desk->connection()) != before && std::chrono::steady_clock::now() < deadline) {
        desk->sync();
    }
    EXPECT_EQ(serverResources(desk->connection()), before);
}

INSTANTIATE_TEST_SUITE_P(Routes, GlWindowPresenterTest, ::testing::Values(Route::windowSurface, Route::sharedMemory),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             return info.param == Route::windowSurface ? "WindowSurface" : "SharedMemory";
                         });

INSTANTIATE_TEST_SUITE_P(Routes, GlWindowPresenterSharedMemoryTest, ::testing::Values(Route::sharedMemory),
                         [](const ::testing::TestParamInfo<Route>&) { return "SharedMemory"; });

// On llvmpipe with MIT-SHM, as on the test desk, the probe picks shared memory.
TEST(GlWindowPresenterRouteTest, ASoftwareRendererOnALocalServerTakesSharedMemory) {
    HeadlessDesk desk;
    const auto context = GlContext::makeOnX11(desk.display().c_str());
    const xcb_window_t window = desk.openWindow({.width = 64, .height = 64, .overrideRedirect = true});
    const auto presenter = GlWindowPresenter::make(context, window, {64, 64}, "render");
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->route(), Route::sharedMemory);
}

}  // namespace
}  // namespace zoriva::testing
