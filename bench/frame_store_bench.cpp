// A stream publishing while the drawing path reads the latest frame, each on
// its own thread. The baseline is the bare hand-over the store is built on: a
// shared pointer replaced and copied under one mutex.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <mutex>
#include <utility>

#include "zoriva/capture/FrameStore.hpp"
#include "zoriva/foundation/MemorySurface.hpp"

namespace {

using namespace zoriva;

// The display and generation used for opening the store are also passed with every publish and
// read.
const DisplayID display("6F2A1C3E-7B44-4D0A-9C1B-2E5F8A9D0B17");
constexpr std::uint64_t generation = 1;

// Four small surfaces that the publisher cycles through, so each publish replaces the latest frame
// with a different pointer.
std::array<std::shared_ptr<Surface>, 4> surfaces() {
    return {MemorySurface::make(16, 16), MemorySurface::make(16, 16), MemorySurface::make(16, 16),
            MemorySurface::make(16, 16)};
}

void BM_FrameStore_BaselineLockedHandOver(benchmark::State& state) {
    // Static so both benchmark threads share one mutex, one latest pointer and one pool; the
    // locals below are per thread.
    static std::mutex mutex;
    static std::shared_ptr<Surface> latest;
    static const auto pool = surfaces();
    std::size_t next = 0;
    for (auto _ : state) {
        if (state.thread_index() == 0) {
            // Declared before the lock, so it is destroyed after the lock is released and dropping
            // the old reference happens outside the mutex.
            std::shared_ptr<Surface> replaced;
            const std::lock_guard lock(mutex);
            replaced = std::exchange(latest, pool[next++ % pool.size()]);
        } else {
            std::shared_ptr<Surface> copy;
            {
                const std::lock_guard lock(mutex);
                // Only the copy is taken under the lock; the reader uses it after unlocking.
                copy = latest;
            }
            benchmark::DoNotOptimize(copy);
        }
    }
}
BENCHMARK(BM_FrameStore_BaselineLockedHandOver)->Threads(2)->UseRealTime();

void BM_FrameStore_PublishAndLatestFrame(benchmark::State& state) {
    static FrameStore store;
    static const auto pool = surfaces();
    // Only thread 0 opens the display, on the store both threads share, before it starts
    // publishing.
    if (state.thread_index() == 0) store.open(display, generation);
    std::size_t next = 0;
    double hostTime = 0;
    for (auto _ : state) {
        if (state.thread_index() == 0) {
            // Each publish is stamped 1/60 s after the previous one.
            hostTime += 1.0 / 60;
            benchmark::DoNotOptimize(store.publish(pool[next++ % pool.size()], hostTime, display, generation));
        } else {
            benchmark::DoNotOptimize(store.latestFrame(display));
        }
    }
}
BENCHMARK(BM_FrameStore_PublishAndLatestFrame)->Threads(2)->UseRealTime();

}  // namespace
