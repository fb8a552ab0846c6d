// 10,000 raw pointer moves, as a mouse reporting at 10 kHz sends them in one
// second. The baseline reads them: decoding each raw event, which the reader
// thread does anyway. The measured path adds what the main thread does with
// them: the pump's wakes and timers, the activity monitor and its reducer.
#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "zoriva/control/ActivityMonitor.hpp"
#include "zoriva/control/RawInputPump.hpp"

namespace {

using namespace zoriva;

constexpr int eventCount = 10'000;
constexpr double eventSpacing = 1.0 / eventCount;

// One raw motion of x and y by one pixel each: the mask, two values, two raw values.
const std::vector<std::uint32_t> motionTail{0b11, 1, 0, 1, 0, 1, 0, 1, 0};
const RawEventFields motion{xi::rawMotion, 0, 1, motionTail};

// The main loop, reduced to posted tasks and one-shot timers; the monitor's
// repeating tick is left out, as it costs the same with or without motion,
// and descriptor watches are never drained, as the monitor makes none.
class BenchLoop final : public Scheduler {
public:
    double time = 0;

    void post(Task task) override { m_posted.push_back(std::move(task)); }
    TimerID after(double delay, Task task) override {
        m_timers.push_back({time + delay, ++m_nextID, std::move(task)});
        return {m_nextID};
    }
    TimerID repeat(double, Task) override { return {++m_nextID}; }
    void cancel(TimerID timer) override {
        std::erase_if(m_timers, [&](const Timer& t) { return t.id == timer.value; });
    }
    double now() const override { return time; }
    std::unique_ptr<Watch> watch(int, std::function<bool()>) override { return std::make_unique<Watch>(); }

    // One turn: posted tasks, then timers that fell due.
    void turn() {
        auto posted = std::move(m_posted);
        m_posted.clear();
        for (auto& task : posted)
            task();
        for (std::size_t i = 0; i < m_timers.size();) {
            if (m_timers[i].due > time) {
                ++i;
                continue;
            }
            auto task = std::move(m_timers[i].task);
            m_timers.erase(m_timers.begin() + std::ptrdiff_t(i));
            task();
        }
    }

private:
    struct Timer {
        double due;
        std::uint64_t id;
        Task task;
    };
    std::vector<Task> m_posted;
    std::vector<Timer> m_timers;
    std::uint64_t m_nextID = 0;
};

// The pointer walks right across the display as the events arrive.
class BenchEnvironment final : public ActivityEnvironment {
public:
    explicit BenchEnvironment(BenchLoop& loop) : m_loop(loop), m_pump(loop, [] { return false; }) {}

    double x = 0;

    void push(RawInput input) { m_pump.push(input); }
    void install(Sink sink) override {
        m_sink = sink;
        m_pump.start(std::move(sink));
    }
    void uninstall() override { m_pump.stop(); }
    FrontWindowObservation frontWindow() override { return observation::Window{}; }
    void scheduleCursorFlush(double delay) override {
        if (m_flush)
            return;
        m_flush = m_loop.after(delay, [this] {
            m_flush.reset();
            m_sink(ActivityInput::cursorFlush);
        });
    }
    std::optional<Point> pointerLocation() override { return Point{x, 500}; }
    bool isMouseButtonPressed() override { return false; }
    double secondsSinceLastKeyDown() override { return std::numeric_limits<double>::infinity(); }
    double now() override { return m_loop.now(); }

private:
    BenchLoop& m_loop;
    RawInputPump m_pump;
    Sink m_sink;
    std::optional<Scheduler::TimerID> m_flush;
};

DisplayDescriptor display() {
    DisplayDescriptor made;
    made.id = DisplayID("bench");
    made.frame = {0, 0, 3840, 2160};
    made.isMain = true;
    return made;
}

void BM_Activity_ReadRawMotion(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < eventCount; ++i)
            benchmark::DoNotOptimize(decodeRawEvent(motion, {}));
    }
    state.SetItemsProcessed(state.iterations() * eventCount);
}
BENCHMARK(BM_Activity_ReadRawMotion)->Unit(benchmark::kMicrosecond);

void BM_Activity_RawMotionThroughMonitor(benchmark::State& state) {
    std::size_t signals = 0;
    for (auto _ : state) {
        BenchLoop loop;
        BenchEnvironment environment(loop);
        ActivityMonitor monitor(environment);
        monitor.onSignal = [&](const ActivitySignal&) { ++signals; };
        monitor.start({display()});
        for (int i = 0; i < eventCount; ++i) {
            if (const auto input = decodeRawEvent(motion, {}))
                environment.push(*input);
            environment.x += 0.3;
            loop.time += eventSpacing;
            loop.turn();
        }
    }
    state.SetItemsProcessed(state.iterations() * eventCount);
    state.counters["signalsPerRun"] = double(signals) / double(state.iterations());
}
BENCHMARK(BM_Activity_RawMotionThroughMonitor)->Unit(benchmark::kMicrosecond);

}  // namespace
