/*
 * Two long-running stress tests on a live harness. The first opens and closes a thousand windows,
 * a third of them of class "zoriva" and yellow. An inspector checks every stored frame for yellow,
 * and the test compares the server's resource counts and this process's open descriptors before
 * and after. The second has a thread updating two streams again and again, while the main thread
 * unplugs and replugs the captured monitor a thousand times.
 */
#include <gtest/gtest.h>
#include <xcb/res.h>

#include <atomic>
#include <future>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "X11CaptureHarness.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/ProcessCensus.hpp"

namespace zoriva::testing {
namespace {


// Every resource every client holds, by X-Resource, per type name.
std::map<std::string, std::uint64_t> serverResources(xcb_connection_t* connection) {
    // Asks the X-Resource extension for every client; a failed query gives an empty map.
    const x11::Owned<xcb_res_query_clients_reply_t> clients(
        xcb_res_query_clients_reply(connection, xcb_res_query_clients(connection), nullptr));
    std::map<std::string, std::uint64_t> counts;
    if (!clients) return counts;
    xcb_res_client_iterator_t each = xcb_res_query_clients_clients_iterator(clients.get());
    // A client whose resource query fails is skipped, and so is a type whose atom name cannot be
    // fetched; the counts of the rest are summed per type name across clients.
    for (; each.rem > 0; xcb_res_client_next(&each)) {
        const x11::Owned<xcb_res_query_client_resources_reply_t> held(xcb_res_query_client_resources_reply(
            connection, xcb_res_query_client_resources(connection, each.data->resource_base), nullptr));
        if (!held) continue;
        xcb_res_type_iterator_t types = xcb_res_query_client_resources_types_iterator(held.get());
        for (; types.rem > 0; xcb_res_type_next(&types)) {
            const x11::Owned<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(
                connection, xcb_get_atom_name(connection, types.data->resource_type), nullptr));
            if (!name) continue;
            counts[std::string(xcb_get_atom_name_name(name.get()), std::size_t(xcb_get_atom_name_name_length(name.get())))] +=
                types.data->count;
        }
    }
    return counts;
}

std::string describe(const std::map<std::string, std::uint64_t>& counts) {
    std::string text;
    // Renders as "TYPE count, " for each type, trailing separator included, for failure messages.
    for (const auto& [type, count] : counts) text += type + " " + std::to_string(count) + ", ";
    return text;
}

TEST(X11CaptureSoak, AThousandWindowsComingAndGoingLeakNothingAndNeverShowAZorivaPixel) {
    // Counted outside the harness scope, so the check at the end covers everything the harness
    // opened.
    const std::size_t descriptorsBefore = x11::testing::openDescriptorCount();
    {
        X11CaptureHarness harness({.monitors = {{.width = 640, .height = 480, .primary = true},
                                                {.x = 640, .width = 320, .height = 240}}});
        auto& desk = harness.desk;
        // 960 pixels wide, so the red window spans both monitors (640 + 320).
        desk.openWindow({.width = 960, .height = 480, .colour = red, .wmClass = "editor", .overrideRedirect = true});
        // A HUD that stays, so the pictures of the windows beneath it are made before counting.
        desk.openWindow({.x = 600, .y = 20, .width = 100, .height = 60, .colour = yellow, .wmClass = "zoriva",
                         .overrideRedirect = true});
        std::atomic<int> leaks{0};
        std::atomic<int> inspected{0};
        harness.inspectFrames([&](const CapturedFrame& frame) {
            inspected += 1;
            const Image image = Image::of(frame);
            // Any yellow pixel counts as a leak; `fetch_add` returns the prior count, so only the
            // first leak writes its images.
            if (image.count(yellow) == 0) return;
            if (leaks.fetch_add(1) == 0) {
                writeComparison("soak-leak-" + frame.display.raw, image, Image::filled(image.width, image.height, 0));
            }
        });
        harness.reconcile({harness.request("a", 0, PixelSize{320, 240}), harness.request("b", 1)});
        // Both streams must deliver before the warm-up.
        ASSERT_TRUE(harness.frameAfter("a", 0) && harness.frameAfter("b", 0));
        // A few frames first, so that each stream holds the frame memory it cycles through.
        for (int warm = 0; warm < 4; ++warm) {
            const auto a = harness.service->latestFrame("a")->sequence;
            const auto b = harness.service->latestFrame("b")->sequence;
            // Opening and closing a window changes both displays, so each stream composes a new
            // frame.
            desk.closeWindow(desk.openWindow({.x = 500, .y = 100, .width = 300, .height = 100, .colour = 0x102030,
                                              .overrideRedirect = true}));
            ASSERT_TRUE(harness.frameAfter("a", a) && harness.frameAfter("b", b));
        }
        // Syncs so the server has handled every request before the snapshot of resources.
        desk.sync();
        const auto resourcesBefore = serverResources(desk.connection());

        // A fixed seed makes the window sequence the same on every run.
        std::mt19937 random(20);
        // Random colours are shifted left by 8 and stay at most 0xfffe00, so they can never equal
        // yellow (0xffff << 8).
        std::uniform_int_distribution<int> x(-50, 900), y(-50, 430), side(1, 300), colour(0, 0xfffe);
        std::vector<xcb_window_t> open;
        for (int made = 0; made < 1000; ++made) {
            // Windows 0, 3, 6 and so on, 334 of them, are yellow and of class "zoriva".
            const bool ours = made % 3 == 0;
            open.push_back(desk.openWindow({.x = x(random),
                                            .y = y(random),
                                            .width = std::uint16_t(side(random)),
                                            .height = std::uint16_t(side(random)),
                                            .colour = ours ? yellow : std::uint32_t(colour(random)) << 8,
                                            .wmClass = ours ? "zoriva" : "editor",
                                            .overrideRedirect = true}));
            // Every fifth window moves the middle open window, resizing it to 120×80.
            if (made % 5 == 4) desk.moveWindow(open[open.size() / 2], x(random), y(random), 120, 80);
            // Closes the oldest window whenever more than 8 are open, so at most 8 stay open.
            if (open.size() > 8) {
                desk.closeWindow(open.front());
                open.erase(open.begin());
            }
        }
        for (const xcb_window_t window : open) desk.closeWindow(window);

        // Waits until the per-type counts match the snapshot again, and prints both on a failure.
        EXPECT_TRUE(harness.eventually([&] { return serverResources(desk.connection()) == resourcesBefore; }))
            << describe(serverResources(desk.connection())) << "against " << describe(resourcesBefore);
        EXPECT_EQ(leaks.load(), 0) << "frames with a pixel of a Zoriva window, of " << inspected.load();
        // More than 10 frames must have been inspected, so the leak check actually saw frames.
        EXPECT_GT(inspected.load(), 10);
        EXPECT_TRUE(harness.streamErrors().empty());
    }
    EXPECT_EQ(x11::testing::openDescriptorCount(), descriptorsBefore);
}

// Updates keep reaching streams that the unplugging ends at any moment: none
// may touch a stream's torn-down state, and none may wait for ever.
TEST(X11CaptureStreamEnd, FilterAndSizeUpdatesWhileAMonitorIsUnpluggedAndPluggedAThousandTimes) {
    // Kept so that each replug restores the same geometry.
    const DeskMonitor comings{.x = 640, .width = 320, .height = 240};
    X11CaptureHarness harness({.monitors = {{.width = 640, .height = 480, .primary = true}, comings}});
    auto& desk = harness.desk;
    harness.reconcile({harness.request("a", 0), harness.request("b", 1)});
    ASSERT_TRUE(harness.frameAfter("b", 0));

    std::atomic<bool> plugging{true};
    std::atomic<int> updates{0};
    std::atomic<int> hung{0};
    // Made here: the desk is the main thread's.
    auto shrunk = harness.request("b", 1, PixelSize{160, 120});
    // Marks output 0 as private in the odd-round request for "b".
    shrunk.privateDisplays = {desk.output(0)};
    const std::vector<CaptureRequest> wishes[] = {
        {harness.request("a", 0, PixelSize{640, 480}), harness.request("b", 1, PixelSize{320, 240})},
        {harness.request("a", 0, PixelSize{320, 240}), shrunk}};
    std::thread updating([&] {
        // Alternates the two request sets; odd rounds also exclude "editor".
        for (int round = 0; plugging; ++round) {
            const bool odd = round % 2 == 1;
            const auto done = harness.service->reconcile(wishes[odd], odd ? std::vector<std::string>{"editor"}
                                                                          : std::vector<std::string>{});
            // An update not done within `patience` counts as hung, and the loop goes on.
            if (done.wait_for(X11CaptureHarness::patience) != std::future_status::ready) hung += 1;
            updates += 1;
        }
    });
    // Each cycle ends a stream that runs: unplugged only once "b" delivers again.
    std::uint64_t seen = harness.service->latestFrame("b")->sequence;
    int ended = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        // Waits for a new frame of "b" before each unplug; with none within `patience` the loop
        // stops and `ended` falls short of 1000.
        const auto frame = harness.frameAfter("b", seen);
        if (!frame) break;
        seen = frame->sequence;
        desk.unplug(1);
        desk.plug(1, comings);
        ended += 1;
    }
    plugging = false;
    // The updater is stopped and joined before the counters are read.
    updating.join();

    EXPECT_EQ(ended, 1000) << "the replugged monitor stopped delivering";
    EXPECT_EQ(hung.load(), 0);
    EXPECT_GT(updates.load(), 100);
    EXPECT_FALSE(harness.streamErrors().empty()) << "the unplugging never ended a stream";
    const auto last = harness.service->latestFrame("a");
    ASSERT_TRUE(last);
    // A new window changes display 0, so "a" has something to compose.
    desk.openWindow({.width = 100, .height = 100, .colour = red, .overrideRedirect = true});
    EXPECT_TRUE(harness.frameAfter("a", last->sequence)) << "the stream that stayed plugged stopped delivering";
}

}  // namespace
}  // namespace zoriva::testing
