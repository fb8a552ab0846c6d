// Many starts and stops of the RandR host: nothing may pile up on the X
// server (monitors, screen growth) or in the application (descriptors,
// children). Also measures how long a start takes up to READY.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "RandrDesk.hpp"
#include "RunningHost.hpp"
#include "zoriva/x11/testing/ProcessCensus.hpp"

namespace zoriva::host {
namespace {

using testing::canvasConfiguration;
using testing::RunningHost;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;

// Compared whole by the defaulted ==, so one extra monitor or any leftover screen growth fails the
// check at the end.
struct DeskState {
    std::vector<x11::testing::SharedScreen> screens;
    ScreenSize size;
    bool operator==(const DeskState&) const = default;
};

TEST(RandrHostSoak, TwoHundredStartsAndStopsLeaveEverythingWhereItWas) {
    HeadlessDesk desk({.monitors = {{.width = 1920, .height = 1080, .primary = true}}});
    MeetingClient client(desk.display());
    const DeskState before{client.screens(), testing::screenSize(desk)};
    const std::size_t descriptors = x11::testing::openDescriptorCount();
    const std::vector<std::string> childrenBefore = x11::testing::childProcessIDs();
    // Planned once against the untouched desk, so every cycle asks for the same spot.
    const auto plan = DisplayParking::plan({1280, 720}, testing::deskDisplays(desk));
    std::vector<double> startMilliseconds;

    for (int cycle = 0; cycle < 200; ++cycle) {
        const auto start = std::chrono::steady_clock::now();
        // Built inside the loop, so each cycle spawns a new host; exitStatus clears the pid, so
        // the destructor kills nothing.
        RunningHost host(desk.display(), canvasConfiguration(1280, 720, plan));
        const auto ready = host.ready();
        ASSERT_TRUE(ready) << "cycle " << cycle << ": " << host.lastLine();
        startMilliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ASSERT_EQ(testing::ourScreens(client).size(), 1u) << "cycle " << cycle;
        // Even cycles end by QUIT and odd ones by closing the host's input, so each ending runs
        // 100 times.
        if (cycle % 2 == 0) {
            host.send("QUIT\n");
        } else {
            host.closeInput();
        }
        ASSERT_EQ(host.exitStatus(), 0) << "cycle " << cycle;
    }

    EXPECT_EQ((DeskState{client.screens(), testing::screenSize(desk)}), before);
    // Equal only if each RunningHost's pipes were closed and each host was reaped.
    EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
    EXPECT_EQ(x11::testing::childProcessIDs(), childrenBefore);

    // Reached only after all 200 cycles passed. The first 20 timings are kept, and the median of
    // 20 sorted values is the mean of the 10th and 11th, at indices 9 and 10.
    startMilliseconds.resize(20);
    std::sort(startMilliseconds.begin(), startMilliseconds.end());
    const double median = (startMilliseconds[9] + startMilliseconds[10]) / 2;
    RecordProperty("startToReadyMedianMs", std::to_string(median));
    std::cout << "Start to READY, median of the first 20 starts: " << median << " ms\n";
}

}  // namespace
}  // namespace zoriva::host
