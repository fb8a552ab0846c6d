// Presenting a 1920x1080 Stage picture into a window of the same size on the
// test desk (Xorg dummy, Mesa llvmpipe) by each of the presenter's routes,
// against the naive route as baseline: reading the picture back to the CPU
// and sending it with PutImage. Each iteration ends when the X server has
// handled the picture; wall time counts, since most of the cost is the
// server's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/render/GlWindowPresenter.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace {

using namespace zoriva;

constexpr PixelSize stage{1920, 1080};

struct Desk {
    x11::testing::HeadlessDesk desk{{.monitors = {{.width = 1920, .height = 1080, .primary = true}}}};
    std::shared_ptr<GlContext> gl = GlContext::makeOnX11(desk.display().c_str());
    GlCompositor compositor{gl, nullptr, std::nullopt};
    xcb_window_t window = desk.openWindow({.width = 1920, .height = 1080, .overrideRedirect = true});
    std::shared_ptr<Surface> picture;

    Desk() {
        auto source = MemorySurface::make(1920, 1080);
        auto bytes = source->bytes();
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 % 251);
        picture = compositor.renderAndWait({.canvas = stage,
                                            .tiles = {{.source = tileSource::Surface{source},
                                                       .srcRect = {0, 0, 1, 1},
                                                       .dstRect = {0, 0, 1920, 1080}}}});
    }
};

Desk& desk() {
    static Desk* made = [] {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        return new Desk();
    }();
    return *made;
}

void roundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

void BM_Present_ReadBackAndPutImage(benchmark::State& state) {
    Desk& d = desk();
    xcb_connection_t* c = d.desk.connection();
    const auto* picture = static_cast<const GlSurface*>(d.picture.get());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, d.window, 0, nullptr);
    const std::size_t rowBytes = std::size_t(stage.width) * 4;
    const int rowsPerRequest = int(std::size_t(xcb_get_maximum_request_length(c)) * 4 / rowBytes) - 1;
    for (auto _ : state) {
        const std::vector<std::uint8_t> pixels = picture->readPixels();
        for (int row = 0; row < stage.height; row += rowsPerRequest) {
            const int rows = std::min<int>(rowsPerRequest, int(stage.height) - row);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d.window, gc, std::uint16_t(stage.width), std::uint16_t(rows), 0,
                          std::int16_t(row), 0, 24, std::uint32_t(std::size_t(rows) * rowBytes),
                          pixels.data() + std::size_t(row) * rowBytes);
        }
        roundTrip(c);
    }
    xcb_free_gc(c, gc);
    state.SetLabel("baseline");
}
BENCHMARK(BM_Present_ReadBackAndPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole window, one picture pixel per window pixel (the cover window), or
// scaled down into letterbox bars (a Stage window a little smaller than the
// canvas).
constexpr Rect whole{0, 0, 1920, 1080};
constexpr Rect letterboxed{160, 90, 1600, 900};

void presentBy(benchmark::State& state, GlWindowPresenter::Route route, Rect destination) {
    Desk& d = desk();
    const auto presenter = GlWindowPresenter::make(d.gl, d.window, stage, "render", route);
    for (auto _ : state) {
        if (!presenter || !presenter->present(d.picture, destination, {0, 0, 0, 1})) {
            state.SkipWithError("the presenter failed");
            break;
        }
        presenter->finish();
    }
}

void BM_Present_WindowSurface(benchmark::State& state) {
    presentBy(state, GlWindowPresenter::Route::windowSurface, whole);
}
BENCHMARK(BM_Present_WindowSurface)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Present_SharedMemory(benchmark::State& state) {
    presentBy(state, GlWindowPresenter::Route::sharedMemory, whole);
}
BENCHMARK(BM_Present_SharedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Present_WindowSurfaceLetterboxed(benchmark::State& state) {
    presentBy(state, GlWindowPresenter::Route::windowSurface, letterboxed);
}
BENCHMARK(BM_Present_WindowSurfaceLetterboxed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Present_SharedMemoryLetterboxed(benchmark::State& state) {
    presentBy(state, GlWindowPresenter::Route::sharedMemory, letterboxed);
}
BENCHMARK(BM_Present_SharedMemoryLetterboxed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
