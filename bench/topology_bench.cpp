// One display probe on a desk of 16 monitors (each with an EDID), against its
// floor: a single GetScreenResourcesCurrent round trip on the same server.
#include <benchmark/benchmark.h>

#include <memory>

#include <xcb/randr.h>

#include "zoriva/topology/DisplayProbe.hpp"
#include "zoriva/x11/X11Connection.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

namespace {

using zoriva::x11::testing::DeskMonitor;
using zoriva::x11::testing::HeadlessDesk;

// Owns a headless desk of HeadlessDesk::slotCount monitors, each with its own EDID, and one X11
// connection to it; the desk must outlive the connection and is declared first so it is destroyed
// last.
struct SixteenMonitors {
    std::unique_ptr<HeadlessDesk> desk;
    std::unique_ptr<zoriva::x11::X11Connection> connection;

    SixteenMonitors() {
        std::vector<DeskMonitor> monitors;
        for (int i = 0; i < HeadlessDesk::slotCount; ++i) {
            // A four-wide grid of 1280x720 monitors: i = 5 gives x = 1280, y = 720; only slot 0 is
            // primary.
            monitors.push_back({.x = (i % 4) * 1280, .y = (i / 4) * 720, .width = 1280, .height = 720, .primary = i == 0});
        }
        desk = std::make_unique<HeadlessDesk>(zoriva::x11::testing::DeskOptions{.monitors = monitors});
        for (int i = 0; i < HeadlessDesk::slotCount; ++i) {
            // Identical EDIDs except the serial (i + 1), so the monitors differ only in serial.
            desk->setEdid(i, zoriva::x11::testing::makeEdid(
                                 {.manufacturer = "DEL", .product = 0xA0B1, .serial = std::uint32_t(i + 1), .name = "Desk"}));
        }
        // Opened only after the EDIDs are set.
        connection = zoriva::x11::X11Connection::open(desk->display()).connection;
    }
};

// A function-local static, so both benchmarks share one desk and connection, built on first use.
SixteenMonitors& desk() {
    static SixteenMonitors shared;
    return shared;
}

void BM_Topology_ScreenResourcesRoundTrip(benchmark::State& state) {
    zoriva::x11::X11Connection& connection = *desk().connection;
    xcb_connection_t* c = connection.xcb();
    for (auto _ : state) {
        // One request and its blocking reply per iteration: the floor a probe cannot beat.
        const auto resources = zoriva::x11::reply(c, "RRGetScreenResourcesCurrent",
                                                  xcb_randr_get_screen_resources_current(c, connection.root()),
                                                  xcb_randr_get_screen_resources_current_reply);
        benchmark::DoNotOptimize(resources.get());
    }
}
BENCHMARK(BM_Topology_ScreenResourcesRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_Topology_Probe16(benchmark::State& state) {
    zoriva::DisplayProbe probe(*desk().connection);
    std::size_t count = 0;
    for (auto _ : state) {
        const auto displays = probe.readDisplays({});
        count = displays.size();
        benchmark::DoNotOptimize(displays.data());
    }
    // Checked once after the loop on the last probe's count; a wrong count fails the benchmark
    // instead of reporting a time.
    if (count != HeadlessDesk::slotCount) state.SkipWithError("the probe did not see 16 monitors");
}
BENCHMARK(BM_Topology_Probe16)->Unit(benchmark::kMicrosecond);

}  // namespace
