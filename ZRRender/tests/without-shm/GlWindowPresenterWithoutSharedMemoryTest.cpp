// The window presenter on a server without MIT-SHM (a remote one, or one in
// another IPC namespace). A program of its own: the leak check runs while
// the GL driver's threads still live, which it cannot do at exit beside the
// other presenter tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>

#include "ImageFixture.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/render/GlWindowPresenter.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zoriva::testing {
namespace {

using x11::testing::HeadlessDesk;
using x11::testing::SharedFrame;

constexpr PixelSize canvas{160, 90};
constexpr std::uint32_t picture = 0xE03010;
constexpr std::uint32_t background = 0x5A0A7F;

// The window's pixels by a plain GetImage, the only way left without MIT-SHM.
SharedFrame readWithoutSharedMemory(xcb_connection_t* c, xcb_window_t window) {
    const auto image = x11::reply(c, "GetImage",
                                  xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                std::uint16_t(canvas.width), std::uint16_t(canvas.height), ~0u),
                                  xcb_get_image_reply);
    SharedFrame frame{.width = std::int32_t(canvas.width), .height = std::int32_t(canvas.height)};
    if (!image) return frame;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    frame.bgra.assign(data, data + std::min<std::size_t>(xcb_get_image_data_length(image.get()),
                                                         std::size_t(canvas.width * canvas.height * 4)));
    return frame;
}

TEST(GlWindowPresenterWithoutSharedMemory, TheProbeSaysWhyAndShowsThePictureThroughTheWindowSurface) {
    HeadlessDesk desk({.withoutExtensions = {"MIT-SHM"}});
    const auto context = GlContext::makeOnX11(desk.display().c_str());
    ASSERT_TRUE(context);
    const xcb_window_t window =
        desk.openWindow({.x = 10, .y = 10, .width = 160, .height = 90, .overrideRedirect = true});
    LogRecorder log;
    const auto presenter = GlWindowPresenter::make(context, window, canvas, "render");
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->route(), GlWindowPresenter::Route::windowSurface);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "Showing the Stage in window %#x through a window surface: the X server has no MIT-SHM 1.2", window);
    EXPECT_THAT(log.lines(), ::testing::Contains(LogLine{"render", LogLevel::info, expected}));

    // The picture fills the left 120 columns; the background shows to the right.
    const auto solid = surfaceOf(120, 90, [](std::int64_t, std::int64_t) {
        return std::array<std::uint8_t, 4>{0x10, 0x30, 0xE0, 0xFF};
    });
    GlCompositor compositor(context, nullptr, std::nullopt);
    const RenderFrame frame{.canvas = canvas, .background = RGBA::hex(background), .tiles = {surfaceTile(solid, {0, 0, 120, 90})}};
    ASSERT_TRUE(presenter->present(compositor.renderAndWait(frame), {0, 0, 160, 90}, RGBA::hex(background)));
    presenter->finish();
    const SharedFrame shown = readWithoutSharedMemory(desk.connection(), window);
    ASSERT_EQ(shown.width, 160);
    const x11::testing::ExpectedPixel expectedPixel = [](std::int32_t x, std::int32_t) {
        return x < 120 ? picture : background;
    };
    EXPECT_EQ(x11::testing::mismatchedPixels(shown, expectedPixel, 1), 0)
        << "see " << x11::testing::writeComparisonPngs("GlWindowPresenterWithoutSharedMemory", shown, expectedPixel);
}

#if defined(__SANITIZE_ADDRESS__)
class LeakCheckWhileTheDriverLives : public ::testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};
const auto* const leakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckWhileTheDriverLives);
#endif

}  // namespace
}  // namespace zoriva::testing
