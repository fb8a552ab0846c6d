// The compositor on the test machines' GPU (Mesa llvmpipe) against the CPU
// baseline: producing the same Split canvas from full-size 3840x2160 frames
// with libswscale's exact area filter (SWS_AREA | SWS_FULL_CHR_H_INT |
// SWS_FULL_CHR_H_INP), BGRA to BGRA, on two threads like llvmpipe here.
//
// Compositor frames are timed to completion (renderAndWait). Captured
// surfaces change every frame unless a benchmark says otherwise.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/RenderFrame.hpp"

namespace {

using namespace zoriva;

constexpr PixelSize canvas1080{1920, 1080};
constexpr int threads = 2;
// Split at 1920x1080: two tiles at equal height with margins and a gap.
const Rect leftTile{16, 274.5, 944, 531};
const Rect rightTile{960, 274.5, 944, 531};

std::shared_ptr<GlContext> context() {
    static const auto* made = [] {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        return new std::shared_ptr<GlContext>(GlContext::makeSurfaceless());
    }();
    return *made;
}

std::shared_ptr<MemorySurface> texturedSurface(std::int64_t width, std::int64_t height, std::uint8_t seed) {
    auto surface = MemorySurface::make(width, height);
    auto bytes = surface->bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t((i * 2654435761u >> 13) + seed);
    return surface;
}

RenderTile tile(std::shared_ptr<Surface> surface, Rect dst) {
    return {.source = tileSource::Surface{std::move(surface)}, .srcRect = {0, 0, 1, 1}, .dstRect = dst};
}

// llvmpipe compiles each program for its texture formats on first use.
constexpr int warmUpFrames = 3;

enum class Reductions { asTheRendererSuits, onTheGpu };

void runFrames(benchmark::State& state, const RenderFrame& frame,
               const std::vector<std::shared_ptr<MemorySurface>>& changing,
               Reductions reductions = Reductions::asTheRendererSuits) {
    GlCompositor compositor(context(), nullptr, std::nullopt);
    if (reductions == Reductions::onTheGpu) compositor.setSettings({.prescaleOnCpu = false});
    for (int i = 0; i < warmUpFrames; ++i) compositor.renderAndWait(frame);
    const auto first = compositor.usage();
    for (auto _ : state) {
        for (const auto& surface : changing) surface->bytes();  // a new frame was written into it
        if (!compositor.renderAndWait(frame)) state.SkipWithError("frame failed");
    }
    state.counters["gpu_ms"] = compositor.lastStats().gpuTime * 1e3;
    state.counters["textures_made"] = double(compositor.usage().surfaceTexturesMade - first.surfaceTexturesMade);
}

void BM_Compositor_SplitFromTileSize(benchmark::State& state) {
    const auto left = texturedSurface(944, 531, 1), right = texturedSurface(944, 531, 2);
    const RenderFrame frame{.canvas = canvas1080, .background = {}, .tiles = {tile(left, leftTile), tile(right, rightTile)}, .slate = slate::None{}};
    runFrames(state, frame, {left, right});
}
BENCHMARK(BM_Compositor_SplitFromTileSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The background alone: what every frame costs before its tiles.
void BM_Compositor_EmptyFrame(benchmark::State& state) {
    runFrames(state, {.canvas = canvas1080, .background = {}, .tiles = {}, .slate = slate::None{}}, {});
}
BENCHMARK(BM_Compositor_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Compositor_DeskFourDisplays(benchmark::State& state) {
    std::vector<std::shared_ptr<MemorySurface>> surfaces;
    std::vector<RenderTile> tiles;
    const Rect places[] = {{40, 120, 900, 506}, {980, 120, 900, 506}, {40, 650, 560, 315}, {640, 650, 560, 315}};
    for (std::size_t i = 0; i < 4; ++i) {
        surfaces.push_back(texturedSurface(std::int64_t(places[i].width), std::int64_t(places[i].height), std::uint8_t(i)));
        tiles.push_back(tile(surfaces.back(), places[i]));
    }
    runFrames(state, {.canvas = canvas1080, .background = {}, .tiles = tiles, .slate = slate::None{}}, surfaces);
}
BENCHMARK(BM_Compositor_DeskFourDisplays)->Unit(benchmark::kMillisecond)->UseRealTime();

// Split from two full 3840x2160 pictures, changing every frame or not at all.
void splitFromFull4K(benchmark::State& state, bool changing, Reductions reductions) {
    const auto left = texturedSurface(3840, 2160, 1), right = texturedSurface(3840, 2160, 2);
    const RenderFrame frame{.canvas = canvas1080, .background = {}, .tiles = {tile(left, leftTile), tile(right, rightTile)}, .slate = slate::None{}};
    runFrames(state, frame, changing ? std::vector{left, right} : std::vector<std::shared_ptr<MemorySurface>>{},
              reductions);
}

void BM_Compositor_SplitFromFull4K(benchmark::State& state) {
    splitFromFull4K(state, true, Reductions::asTheRendererSuits);
}
BENCHMARK(BM_Compositor_SplitFromFull4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the reductions drawn by the GPU, as on a hardware
// renderer: on a software one, what computing them on the CPU saves.
void BM_Compositor_SplitFromFull4KOnGpu(benchmark::State& state) {
    splitFromFull4K(state, true, Reductions::onTheGpu);
}
BENCHMARK(BM_Compositor_SplitFromFull4KOnGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with both pictures unchanged. Where the GPU reduces, nothing
// is uploaded, so the difference from BM_Compositor_SplitFromFull4K is the
// uploads' share; where the CPU reduces, it resamples every frame either way.
void BM_Compositor_SplitFromFull4KStill(benchmark::State& state) {
    splitFromFull4K(state, false, Reductions::asTheRendererSuits);
}
BENCHMARK(BM_Compositor_SplitFromFull4KStill)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first frame of a new compositor: every program it draws with that was
// not prepared at creation is compiled on the spot, and llvmpipe compiles each
// program for its state at its first draw (the shader cache is off). Compare
// with BM_Compositor_SplitFromFull4K, the same frame once its programs exist.
void firstFrames(benchmark::State& state, Rect left, Rect right, Reductions reductions) {
    const auto leftSource = texturedSurface(3840, 2160, 1), rightSource = texturedSurface(3840, 2160, 2);
    const RenderFrame frame{.canvas = canvas1080, .background = {},
                            .tiles = {tile(leftSource, left), tile(rightSource, right)}, .slate = slate::None{}};
    for (auto _ : state) {
        state.PauseTiming();
        auto compositor = std::make_unique<GlCompositor>(context(), nullptr, std::nullopt);
        if (reductions == Reductions::onTheGpu) compositor->setSettings({.prescaleOnCpu = false});
        state.ResumeTiming();
        if (!compositor->renderAndWait(frame)) state.SkipWithError("frame failed");
        state.PauseTiming();
        compositor.reset();
        state.ResumeTiming();
    }
}

// About 4:1, which the programs prepared at creation cover.
void BM_Compositor_FirstFrameOfANewRatio(benchmark::State& state) {
    firstFrames(state, leftTile, rightTile, Reductions::asTheRendererSuits);
}
BENCHMARK(BM_Compositor_FirstFrameOfANewRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

// About 8:1 drawn by the GPU, beyond what creation prepares: its programs are
// compiled for it.
void BM_Compositor_FirstFrameBeyondFiveToOne(benchmark::State& state) {
    firstFrames(state, {16, 400, 470, 264.4}, {960, 400, 470, 264.4}, Reductions::onTheGpu);
}
BENCHMARK(BM_Compositor_FirstFrameBeyondFiveToOne)->Unit(benchmark::kMillisecond)->Iterations(3);

// Making a compositor, which prepares the programs of enlargements and
// reductions up to 5:1 (the shader cache is off, as above).
void BM_Compositor_Create(benchmark::State& state) {
    const auto gl = context();
    for (auto _ : state) {
        GlCompositor compositor(gl, nullptr, std::nullopt);
        benchmark::DoNotOptimize(&compositor);
    }
}
BENCHMARK(BM_Compositor_Create)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sixteen displays whose pictures do not change: after the first frame no
// texture is made and nothing is uploaded.
void BM_Compositor_SteadySixteenDisplays(benchmark::State& state) {
    std::vector<RenderTile> tiles;
    for (int i = 0; i < 16; ++i) {
        const Rect place{double(i % 4) * 480 + 8, double(i / 4) * 270 + 8, 464, 254};
        tiles.push_back(tile(texturedSurface(464, 261, std::uint8_t(i)), place));
    }
    const RenderFrame frame{.canvas = canvas1080, .background = {}, .tiles = tiles, .slate = slate::None{}};
    GlCompositor compositor(context(), nullptr, std::nullopt);
    for (int i = 0; i < warmUpFrames; ++i) compositor.renderAndWait(frame);
    const auto first = compositor.usage();
    for (auto _ : state) {
        if (!compositor.renderAndWait(frame)) state.SkipWithError("frame failed");
    }
    const auto last = compositor.usage();
    state.counters["textures_after_first"] = double(last.surfaceTexturesMade - first.surfaceTexturesMade);
    state.counters["uploads_after_first"] = double(last.surfaceUploads - first.surfaceUploads);
}
BENCHMARK(BM_Compositor_SteadySixteenDisplays)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory of this process in bytes.
double residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// GL memory for a 4K canvas: three targets and, with sharpening and the
// adaptive space, both scratch textures, as the compositor counts what it
// allocates; `resident_MB` is what the process grew by from making the
// compositor to the end of the frames (llvmpipe keeps textures in process
// memory, so this includes its own bookkeeping and compiled programs); run it
// on its own, as memory other benchmarks free can shrink it.
void BM_Compositor_Memory4K(benchmark::State& state) {
    const auto left = texturedSurface(1900, 1069, 1), right = texturedSurface(1900, 1069, 2);
    const RenderFrame frame{.canvas = {3840, 2160}, .background = {},
                            .tiles = {tile(left, {32, 549, 1872, 1053}), tile(right, {1936, 549, 1872, 1053})},
                            .slate = slate::None{}};
    const auto gl = context();  // made before the count starts
    const double before = residentBytes();
    GlCompositor compositor(gl, nullptr, std::nullopt);
    compositor.setSettings({.sharpening = 0.5f, .filterSpace = FilterSpace::adaptive,
                            .prescaleOnCpu = compositor.settings().prescaleOnCpu});
    for (int i = 0; i < warmUpFrames; ++i) compositor.renderAndWait(frame);
    for (auto _ : state) {
        if (!compositor.renderAndWait(frame)) state.SkipWithError("frame failed");
    }
    const auto usage = compositor.usage();
    state.counters["target_MB"] = double(usage.targetBytes) / 1e6;
    state.counters["scratch_MB"] = double(usage.scratchBytes) / 1e6;
    state.counters["surface_MB"] = double(usage.surfaceBytes) / 1e6;
    state.counters["resident_MB"] = (residentBytes() - before) / 1e6;
}
BENCHMARK(BM_Compositor_Memory4K)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The baseline: both tiles scaled on the CPU from full 4K frames into the
// canvas. The frame API is the one that runs swscale's slice threads.
AVFrame* frameOver(MemorySurface& surface) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = int(surface.width());
    frame->height = int(surface.height());
    const auto bytes = surface.bytes();
    frame->buf[0] = av_buffer_create(bytes.data(), bytes.size(), [](void*, std::uint8_t*) {}, nullptr, 0);
    frame->data[0] = bytes.data();
    frame->linesize[0] = int(surface.bytesPerRow());
    return frame;
}

void BM_Swscale_SplitFromFull4K(benchmark::State& state) {
    const auto left = texturedSurface(3840, 2160, 1), right = texturedSurface(3840, 2160, 2);
    std::vector<std::uint8_t> canvas(std::size_t(canvas1080.width * canvas1080.height * 4));
    SwsContext* scale = sws_alloc_context();
    av_opt_set_int(scale, "srcw", 3840, 0);
    av_opt_set_int(scale, "srch", 2160, 0);
    av_opt_set_int(scale, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(scale, "dstw", 944, 0);
    av_opt_set_int(scale, "dsth", 531, 0);
    av_opt_set_int(scale, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(scale, "sws_flags", SWS_AREA | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, 0);
    av_opt_set_int(scale, "threads", threads, 0);
    AVFrame* sources[] = {frameOver(*left), frameOver(*right)};
    AVFrame* scaled = av_frame_alloc();
    scaled->format = AV_PIX_FMT_BGRA;
    scaled->width = 944;
    scaled->height = 531;
    if (sws_init_context(scale, nullptr, nullptr) < 0 || av_frame_get_buffer(scaled, 0) < 0) {
        state.SkipWithError("swscale refused the conversion");
    }
    const Rect places[] = {leftTile, rightTile};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            if (sws_scale_frame(scale, scaled, sources[i]) < 0) state.SkipWithError("swscale failed");
            const auto top = std::size_t(places[i].y + 0.5), left = std::size_t(places[i].x);
            for (std::size_t row = 0; row < 531; ++row) {
                std::memcpy(canvas.data() + ((top + row) * std::size_t(canvas1080.width) + left) * 4,
                            scaled->data[0] + row * std::size_t(scaled->linesize[0]), 944 * 4);
            }
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    for (AVFrame* frame : sources) av_frame_free(&frame);
    av_frame_free(&scaled);
    sws_freeContext(scale);
}
BENCHMARK(BM_Swscale_SplitFromFull4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// Upload paths for one 4K BGRA frame: BGRA bytes as they are into RGBA8
// storage (swizzled when read), against GL's own BGRA to RGBA8 conversion.
void uploadFrames(benchmark::State& state, GLenum format) {
    if (!context()->makeCurrent()) return state.SkipWithError("no context");
    const auto surface = texturedSurface(3840, 2160, 3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 3840, 2160);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3840, 2160, format, GL_UNSIGNED_BYTE, surface->bytes().data());
        glFinish();
    }
    glDeleteTextures(1, &texture);
}

void BM_Upload_SwizzledRgba(benchmark::State& state) { uploadFrames(state, GL_RGBA); }
void BM_Upload_ConvertedBgra(benchmark::State& state) { uploadFrames(state, GL_BGRA); }
BENCHMARK(BM_Upload_SwizzledRgba)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Upload_ConvertedBgra)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
