// Capture on a real X server: CPU per frame, the capture process and the X
// server together (both read from /proc, since most of the work is the
// server's), for a moving 3840×2160 display delivered at 1920×1080 and at
// 320×180. The baseline is what a full-frame grabber does: XShmGetImage of
// the whole 4K region and a libswscale area downscale (SWS_AREA with full
// chroma, exact to one level) on one thread, as the stream uses one.
// Also the CPU of two idle 4K streams at 30 fps over 10 s against the same
// with one window repainting every frame.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xcb/shm.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "zoriva/capture/CaptureService.hpp"
#include "zoriva/capture/X11CaptureBackend.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/x11/ShmSegment.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace {

using namespace zoriva;
using x11::testing::HeadlessDesk;

constexpr int width4K = 3840;
constexpr int height4K = 2160;

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The desk's Xorg: the child of this process running it.
pid_t serverProcess() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        const auto open = line.find('(');
        if (close == std::string::npos || line.substr(open + 1, close - open - 1) != "Xorg") continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid()) return pid_t(std::stoi(entry.path().filename().string()));
    }
    return 0;
}

double serverSeconds(pid_t server) {
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; index <= 15; ++index) {
        rest >> field;
        if (index == 14) user = std::stoull(field);
        if (index == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// CPU of this process and the server since construction.
class CpuClock {
public:
    explicit CpuClock(pid_t server) : m_server(server), m_process(processSeconds()), m_serverStart(serverSeconds(server)) {}
    double seconds() const { return processSeconds() - m_process + serverSeconds(m_server) - m_serverStart; }

private:
    pid_t m_server;
    double m_process;
    double m_serverStart;
};

// A 4K monitor covered by ten overlapping windows; `animate` repaints one of them.
struct MovingDesk {
    HeadlessDesk desk{{.monitors = {{.width = width4K, .height = height4K, .primary = true}}}};
    std::vector<xcb_window_t> windows;
    std::uint32_t frame = 0;

    MovingDesk() {
        for (int index = 0; index < 10; ++index) {
            windows.push_back(desk.openWindow({.x = 120 * index,
                                               .y = 70 * index,
                                               .width = 2600,
                                               .height = 1500,
                                               .colour = 0x203040u * std::uint32_t(index + 1),
                                               .wmClass = "editor",
                                               .overrideRedirect = true}));
        }
    }

    void animate() {
        xcb_connection_t* c = desk.connection();
        const xcb_window_t window = windows[++frame % windows.size()];
        const std::uint32_t colour[] = {0x101010u * (frame % 15)};
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, colour);
        xcb_clear_area(c, 0, window, 0, 0, 0, 0);
        desk.sync();
    }
};

// Counts delivered frames so a benchmark can wait for the next one.
class FrameWaiter {
public:
    void arrived() {
        {
            const std::lock_guard lock(m_mutex);
            ++m_frames;
        }
        m_changed.notify_all();
    }
    std::uint64_t count() {
        const std::lock_guard lock(m_mutex);
        return m_frames;
    }
    bool waitBeyond(std::uint64_t seen) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_frames > seen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_frames = 0;
};

void BM_Capture_BaselineShmGetImageSwscale(benchmark::State& state) {
    MovingDesk moving;
    xcb_connection_t* c = moving.desk.connection();
    const std::size_t bytes = std::size_t(width4K) * height4K * 4;
    const auto shared = x11::ShmSegment::make(c, bytes, x11::ShmSegment::Kind::systemV);
    if (!shared.segment) {
        state.SkipWithError(shared.error.c_str());
        return;
    }
    const std::uint8_t* pixels = shared.segment->bytes();
    const int outWidth = int(state.range(0));
    const int outHeight = int(state.range(1));
    std::vector<std::uint8_t> scaled(std::size_t(outWidth) * outHeight * 4);
    SwsContext* scaler = sws_getContext(width4K, height4K, AV_PIX_FMT_BGRA, outWidth, outHeight, AV_PIX_FMT_BGRA,
                                        SWS_AREA | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    const CpuClock cpu(serverProcess());
    for (auto _ : state) {
        moving.animate();
        free(xcb_shm_get_image_reply(c,
                                     xcb_shm_get_image(c, moving.desk.root(), 0, 0, width4K, height4K, ~0u,
                                                       XCB_IMAGE_FORMAT_Z_PIXMAP, shared.segment->id(), 0),
                                     nullptr));
        const std::uint8_t* source[] = {pixels};
        const int sourceStride[] = {width4K * 4};
        std::uint8_t* target[] = {scaled.data()};
        const int targetStride[] = {outWidth * 4};
        sws_scale(scaler, source, sourceStride, 0, height4K, target, targetStride);
        benchmark::DoNotOptimize(scaled.data());
    }
    state.counters["cpu_ms_per_frame"] = cpu.seconds() * 1000 / double(state.iterations());
    sws_freeContext(scaler);
}
BENCHMARK(BM_Capture_BaselineShmGetImageSwscale)->Args({1920, 1080})->Args({320, 180})->Unit(benchmark::kMillisecond);

void BM_Capture_StreamMoving4K(benchmark::State& state) {
    MovingDesk moving;
    ManualScheduler scheduler;
    auto backend = std::make_shared<X11CaptureBackend>(moving.desk.display(), std::uint32_t(getpid()));
    CaptureService service(backend, scheduler, "app.zoriva");
    FrameWaiter waiter;
    service.setOnFrame([&](const DisplayID&) { waiter.arrived(); });
    const CaptureRequest request{"bench", moving.desk.output(0), {state.range(0), state.range(1)}, 240, false};
    service.reconcile({request}, {}).wait();
    waiter.waitBeyond(0);
    const CpuClock cpu(serverProcess());
    std::uint64_t delivered = 0;
    for (auto _ : state) {
        const std::uint64_t seen = waiter.count();
        moving.animate();
        if (!waiter.waitBeyond(seen)) state.SkipWithError("no frame after a change");
        ++delivered;
    }
    state.counters["cpu_ms_per_frame"] = cpu.seconds() * 1000 / double(delivered);
    service.stopAll().wait();
}
BENCHMARK(BM_Capture_StreamMoving4K)->Args({1920, 1080})->Args({320, 180})->Unit(benchmark::kMillisecond);

// Two 4K streams at 30 fps for 10 s: range(0) 0 on a still desk, 1 with one
// window repainting every frame, 2 the still desk with no stream at all (what
// the server and this process cost without capture).
void BM_Capture_TwoStreamsTenSeconds(benchmark::State& state) {
    HeadlessDesk desk({.monitors = {{.width = width4K, .height = height4K, .primary = true},
                                    {.x = width4K, .width = width4K, .height = height4K}}});
    const xcb_window_t window = desk.openWindow(
        {.width = 7680, .height = 2160, .colour = 0x336699, .wmClass = "editor", .overrideRedirect = true});
    ManualScheduler scheduler;
    auto backend = std::make_shared<X11CaptureBackend>(desk.display(), std::uint32_t(getpid()));
    CaptureService service(backend, scheduler, "app.zoriva");
    const bool capturing = state.range(0) != 2;
    if (capturing) {
        service.reconcile({{"left", desk.output(0), {width4K, height4K}, 30, false},
                           {"right", desk.output(1), {width4K, height4K}, 30, false}},
                          {})
            .wait();
        // The first frames of a stream are complete ones; the measure starts once both streams idle.
        const auto idling = [&] {
            const auto stats = service.stats();
            return stats.size() == 2 && stats.at("left").idle >= 10 && stats.at("right").idle >= 10;
        };
        while (!idling()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool moving = state.range(0) == 1;
    for (auto _ : state) {
        const CpuClock cpu(serverProcess());
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t frame = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            if (moving) {
                const std::uint32_t colour[] = {0x010101u * (++frame % 200)};
                xcb_change_window_attributes(desk.connection(), window, XCB_CW_BACK_PIXEL, colour);
                xcb_clear_area(desk.connection(), 0, window, 0, 0, 0, 0);
                desk.sync();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(33));  // the repaint rate, not a wait for a result
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_percent_of_one_core"] = cpu.seconds() / seconds * 100;
    }
    if (capturing) {
        const auto stats = service.stats();
        state.counters["delivered"] = double(stats.at("left").delivered + stats.at("right").delivered);
        state.counters["idle"] = double(stats.at("left").idle + stats.at("right").idle);
    }
    service.stopAll().wait();
}
BENCHMARK(BM_Capture_TwoStreamsTenSeconds)->Arg(2)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
