// The route a meeting client takes, end to end with the real executable on a
// headless desk: driven by `zoriva --intent`, Zoriva shares both monitors and
// goes live on its virtual display; a meeting client reads that display and
// finds each monitor's window where the layout puts that monitor's tile;
// panic blanks the shared picture within two frames, on the Stage window too
// when another client destroyed it under its presenter just before; quitting takes the
// display away and gives the screen back; a display marked never-share stays
// out of the picture after a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <QCoreApplication>
#include <QProcess>
#include <nlohmann/json.hpp>

#include "CallView.hpp"
#include "InstanceClient.hpp"
#include "RunningZoriva.hpp"
#include "zoriva/foundation/TemporaryDirectory.hpp"
#include "zoriva/core/layout.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/DeskWindows.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::CallView;
using testing::Finished;
using testing::PictureWait;
using testing::RunningZoriva;
using x11::testing::HeadlessDesk;
using x11::testing::SharedFrame;
using x11::testing::SharedScreen;

// Far from the Stage's own colours (its background, identity colours and
// tally reds), so a match can only be a window's pixels.
constexpr std::uint32_t magenta = 0xF010F0;
constexpr std::uint32_t cyan = 0x10F0F0;
constexpr int colourTolerance = 16;
// How far scaling may spread a window's edge, in canvas pixels.
constexpr double edgeSpread = 3;

struct Listed {
    std::string id;
    PixelRect frame;
};

struct Marker {
    std::size_t display;  // desk order
    PixelRect place;       // root pixels, inside the display
    std::uint32_t colour;
};

// The left monitor 1920 x 1080 at the origin, the right one 1280 x 1024
// beside it; a window of its own colour in each, away from every edge.
const std::vector<x11::testing::DeskMonitor> monitors{{.width = 1920, .height = 1080, .primary = true},
                                                      {.x = 1920, .width = 1280, .height = 1024}};
const Marker markers[] = {{0, {480, 270, 960, 540}, magenta}, {1, {1920 + 320, 256, 640, 512}, cyan}};

bool near(std::uint32_t a, std::uint32_t b) {
    for (const int shift : {16, 8, 0}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > colourTolerance) return false;
    }
    return true;
}

// Canvas pixels.
struct Box {
    double left, top, right, bottom;

    Box grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
    bool holds(std::int32_t x, std::int32_t y) const { return x + 0.5 > left && x + 0.5 < right && y + 0.5 > top && y + 0.5 < bottom; }
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")";
}

// Where `place` on `display` lands in a tile at `tile` showing all of the display.
Box mapped(const PixelRect& place, const PixelRect& display, const core::Rect& tile) {
    const double sx = tile.w / display.width;
    const double sy = tile.h / display.height;
    return {tile.x + (place.x - display.x) * sx, tile.y + (place.y - display.y) * sy,
            tile.x + (place.x + place.width - display.x) * sx, tile.y + (place.y + place.height - display.y) * sy};
}

std::int64_t count(const SharedFrame& frame, const std::function<bool(std::int32_t, std::int32_t)>& where) {
    std::int64_t found = 0;
    for (std::int32_t y = 0; y < frame.height; ++y) {
        for (std::int32_t x = 0; x < frame.width; ++x) found += where(x, y) ? 1 : 0;
    }
    return found;
}

std::int64_t pixelsOf(const SharedFrame& frame, std::uint32_t colour) {
    std::int64_t found = 0;
    for (std::size_t at = 0; at + 3 < frame.bgra.size(); at += 4) {
        const std::uint32_t rgb = std::uint32_t(frame.bgra[at + 2]) << 16 | std::uint32_t(frame.bgra[at + 1]) << 8 |
                                  frame.bgra[at];
        found += near(rgb, colour) ? 1 : 0;
    }
    return found;
}

// The colour fills `box` less its spread edges, and shows nowhere outside it.
struct Placement {
    std::int64_t missingInside = 0;
    std::int64_t strayOutside = 0;
    bool operator==(const Placement&) const = default;
};

void PrintTo(const Placement& placement, std::ostream* out) {
    *out << placement.missingInside << " pixels missing inside, " << placement.strayOutside << " stray outside";
}

Placement placement(const SharedFrame& frame, const Box& box, std::uint32_t colour) {
    const Box inside = box.grown(-edgeSpread);
    const Box reach = box.grown(edgeSpread);
    Placement found;
    found.missingInside = count(frame, [&](std::int32_t x, std::int32_t y) {
        return inside.holds(x, y) && !near(frame.rgb(x, y), colour);
    });
    found.strayOutside = count(frame, [&](std::int32_t x, std::int32_t y) {
        return !reach.holds(x, y) && near(frame.rgb(x, y), colour);
    });
    return found;
}

class LiveRouteTest : public ::testing::Test {
protected:
    LiveRouteTest() {
        for (const Marker& marker : markers) {
            desk.openWindow({.x = marker.place.x, .y = marker.place.y, .width = std::uint16_t(marker.place.width),
                             .height = std::uint16_t(marker.place.height), .colour = marker.colour});
        }
        // The pointer shows in the picture; away from the windows it hides none of them.
        desk.movePointer(100, 1000);
    }

    // The displays as the running Zoriva's command line lists them, in desk order.
    std::vector<Listed> listed() {
        const Finished answer = zoriva.command({"--diagnose", "--json"});
        EXPECT_EQ(answer.status, 0) << answer.errors;
        std::vector<Listed> displays;
        const nlohmann::json report = nlohmann::json::parse(answer.out, nullptr, false);
        if (!report.is_object()) return displays;
        for (const auto& display : report["displays"]) {
            const auto& frame = display["frame"];
            displays.push_back({display["id"], {std::int32_t(frame["x"]), std::int32_t(frame["y"]),
                                                std::int32_t(frame["width"]), std::int32_t(frame["height"])}});
        }
        return displays;
    }

    // Hands `tokens` to Zoriva and expects each one applied.
    void drive(const std::vector<std::string>& tokens) {
        QStringList arguments{"--intent"};
        std::string expected;
        for (const std::string& token : tokens) {
            arguments << QString::fromStdString(token);
            expected += token + ": applied\n";
        }
        const Finished answered = zoriva.command(arguments);
        EXPECT_EQ(answered.status, 0) << answered.errors;
        EXPECT_EQ(answered.out, expected);
    }

    // Starts Zoriva and goes live with both displays side by side on its
    // virtual display, which `call` then shares; `displays` as Zoriva lists them.
    void startLiveSideBySide(CallView& call, std::vector<Listed>& displays, const RunningZoriva::Variables& variables = {}) {
        zoriva.start(variables);
        displays = listed();
        ASSERT_EQ(displays.size(), 2u);
        drive({"setShared:true:" + displays[0].id, "setShared:true:" + displays[1].id, "setLayout:split",
               "setLens:off", "setRoute:virtualDisplay:true", "goLive"});
        ASSERT_TRUE(call.awaitShown(30s));
    }

    std::pair<std::int32_t, std::int32_t> screenSize() {
        xcb_connection_t* c = desk.connection();
        const auto root = x11::reply(c, "GetGeometry", xcb_get_geometry(c, desk.root()), xcb_get_geometry_reply);
        return root ? std::pair{std::int32_t(root->width), std::int32_t(root->height)} : std::pair{0, 0};
    }

    void keepIfFailed(const std::string& name, const SharedFrame& frame) {
        if (HasFailure()) x11::testing::writeFramePng(::testing::TempDir() + name + ".png", frame);
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    HeadlessDesk desk{{.monitors = monitors}};
    RunningZoriva zoriva{desk.display()};
};

TEST_F(LiveRouteTest, SharesBothMonitorsInTheirTilesBlanksOnPanicAndLeavesNothingBehindOnQuit) {
    const auto deskSize = screenSize();
    std::vector<Listed> displays;
    CallView call(desk);
    startLiveSideBySide(call, displays);
    if (HasFatalFailure()) return;

    // The tiles rest where the layout puts two displays side by side; each
    // window shows in its display's tile, scaled as the tile scales the display.
    const auto metrics = core::layout::LayoutMetrics::from_canvas(std::uint32_t(call.screen().width),
                                                                  std::uint32_t(call.screen().height));
    std::vector<double> aspects;
    for (const Listed& display : displays) aspects.push_back(double(display.frame.width) / display.frame.height);
    const std::vector<core::Rect> tiles = core::layout::split(aspects, metrics);
    std::vector<Box> expected;
    for (const Marker& marker : markers) {
        expected.push_back(mapped(marker.place, displays[marker.display].frame, tiles[marker.display]));
    }
    const PictureWait composed = call.awaitPicture(
        [&](const SharedFrame& frame) {
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (placement(frame, expected[i], markers[i].colour) != Placement{}) return false;
            }
            return true;
        },
        30s);
    ASSERT_TRUE(composed.frame);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(placement(*composed.frame, expected[i], markers[i].colour), Placement{})
            << "display " << i + 1 << "'s window, expected at " << expected[i];
    }
    keepIfFailed("live-route-composed", *composed.frame);

    // Frames count from Zoriva's answer, once the landing animations are
    // over: a frame drawn before it took the intent and still on its way,
    // then the panic frame. The intent goes over the instance socket as
    // `zoriva --intent` sends it, so starting a process does not delay the count.
    ASSERT_TRUE(call.awaitRest(500ms, 20s)) << "the Stage kept drawing";
    const InstanceAnswer panic = askInstance(zoriva.socket(), {instance::IntentRequest{"panic"}}, 10s);
    call.markFrames();
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(panic));
    EXPECT_THAT(std::get<std::vector<std::string>>(panic), ElementsAre(instance::appliedReply));
    // Read after every frame, checked once the panic frame is seen.
    const auto blanked = [](const SharedFrame& frame) { return pixelsOf(frame, magenta) + pixelsOf(frame, cyan) == 0; };
    const std::vector<PictureWait> pictures = call.recordPictures(
        [&](const SharedFrame& frame) {
            return !near(frame.rgb(std::int32_t(expected[0].left + expected[0].right) / 2,
                                   std::int32_t(expected[0].top + expected[0].bottom) / 2),
                         magenta);
        },
        10s);
    ASSERT_TRUE(pictures.back().good) << "the Stage did not change after panic";
    std::int64_t firstClean = -1;
    for (const PictureWait& picture : pictures) {
        if (blanked(*picture.frame) && firstClean < 0) firstClean = picture.frames;
        if (firstClean >= 0) {
            EXPECT_TRUE(blanked(*picture.frame)) << "frame " << picture.frames << " shows a window again";
        }
    }
    EXPECT_GE(firstClean, 0) << "pixels of the windows stay in the picture";
    EXPECT_LE(firstClean, 2);
    keepIfFailed("live-route-panic", *pictures.back().frame);

    drive({"quit"});
    const Finished ended = zoriva.finished();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_TRUE(call.awaitRootChange([&] { return !call.ourScreen() && screenSize() == deskSize; }, 10s))
        << "the screen is " << screenSize().first << "x" << screenSize().second << ", was " << deskSize.first << "x"
        << deskSize.second;
    const nlohmann::json state = nlohmann::json::parse(zoriva.savedState(), nullptr, false);
    ASSERT_TRUE(state.is_object()) << zoriva.savedState();
    EXPECT_EQ(state["version"], 1);
}

// The Stage window: Zoriva's one managed top-level titled "Zoriva".
std::optional<xcb_window_t> stageWindow(HeadlessDesk& desk) {
    for (const x11::testing::DeskWindow& window : x11::testing::deskWindows(desk.connection(), desk.root())) {
        if (window.wmClass == "zoriva" && window.title == "Zoriva" && window.viewable && !window.overrideRedirect) {
            return window.client;
        }
    }
    return std::nullopt;
}

std::int64_t livePixels(const SharedFrame& frame) { return pixelsOf(frame, magenta) + pixelsOf(frame, cyan); }

// The windows' pixels in the middle row of `drawable` (a window, or the root
// over `area`): in the split layout it crosses both displays' windows. One
// row reads in a moment even on a busy server, so it times the picture closely.
std::int64_t livePixelsInMiddleRow(xcb_connection_t* c, xcb_drawable_t drawable, const PixelRect& area) {
    const auto image = x11::reply(c, "GetImage",
                                  xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(area.x),
                                                std::int16_t(area.y + area.height / 2), std::uint16_t(area.width), 1,
                                                ~0u),
                                  xcb_get_image_reply);
    if (!image) return 0;
    SharedFrame row{area.width, 1, {}};
    const std::uint8_t* data = xcb_get_image_data(image.get());
    row.bgra.assign(data, data + std::min<int>(xcb_get_image_data_length(image.get()), area.width * 4));
    return livePixels(row);
}

PixelRect windowArea(xcb_connection_t* c, xcb_window_t window) {
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, window), xcb_get_geometry_reply);
    return geometry ? PixelRect{0, 0, geometry->width, geometry->height} : PixelRect{};
}

// Live on both outputs, another client destroys the Stage window under its
// presenter; Zoriva finds the failed present and starts the window again.
// Then panic: from the intent until neither the call sharing the virtual
// display nor the one sharing the Stage window shows a window's pixel, and
// none shows one again while Panic lasts.
TEST_F(LiveRouteTest, PanicReachesBothOutputsAfterThePresenterOfOneFailed) {
    constexpr int rounds = 20;
    std::vector<Listed> displays;
    CallView call(desk);
    startLiveSideBySide(call, displays);
    if (HasFatalFailure()) return;
    drive({"setRoute:stageWindow:true"});
    x11::testing::MeetingClient windowCall(desk.display());
    // A window share reads the window it was given; a new window is a new share.
    const auto windowPicture = [&](xcb_window_t window) { return windowCall.captureWindow(window); };
    const auto eventually = [](const std::function<bool()>& done, std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    };
    std::vector<double> milliseconds;
    std::int64_t liveAfterPanic = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        std::optional<xcb_window_t> stage;
        ASSERT_TRUE(eventually([&] { return (stage = stageWindow(desk)) && livePixels(windowPicture(*stage)) > 0; }, 20s))
            << "the Stage window does not show the live picture";
        xcb_destroy_window(desk.connection(), *stage);
        std::free(xcb_get_input_focus_reply(desk.connection(), xcb_get_input_focus(desk.connection()), nullptr));
        ASSERT_TRUE(eventually(
            [&] {
                const auto again = stageWindow(desk);
                return again && *again != *stage && livePixels(windowPicture(*again)) > 0;
            },
            20s))
            << "the Stage window was not started again";
        stage = stageWindow(desk);
        ASSERT_TRUE(stage);

        xcb_connection_t* c = desk.connection();
        const SharedScreen& screen = call.screen();
        const PixelRect shared{screen.x, screen.y, screen.width, screen.height};
        const PixelRect window = windowArea(c, *stage);
        ASSERT_GT(livePixelsInMiddleRow(c, desk.root(), shared), 0);
        ASSERT_GT(livePixelsInMiddleRow(c, *stage, window), 0);
        const auto began = std::chrono::steady_clock::now();
        const InstanceAnswer panic = askInstance(zoriva.socket(), {instance::IntentRequest{"panic"}}, 10s);
        ASSERT_TRUE(eventually(
            [&] {
                return livePixelsInMiddleRow(c, desk.root(), shared) == 0 && livePixelsInMiddleRow(c, *stage, window) == 0;
            },
            10s))
            << "a window's pixels stay in a call after panic";
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        EXPECT_EQ(std::get<std::vector<std::string>>(panic), std::vector<std::string>{"applied"});
        const auto watched = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < watched) {
            liveAfterPanic += livePixels(call.read()) > 0 ? 1 : 0;
            liveAfterPanic += livePixels(windowPicture(*stage)) > 0 ? 1 : 0;
        }
        drive({"restoreFromPanic", "goLive"});
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const double p50 = milliseconds[milliseconds.size() / 2];
    const double p99 = milliseconds[std::min(milliseconds.size() - 1, std::size_t(milliseconds.size() * 0.99))];
    std::cout << "Panic to the last output blank, after a failed presenter: p50 " << p50 << " ms, p99 " << p99
              << " ms over " << milliseconds.size() << " rounds; reads with a window's pixels after panic: "
              << liveAfterPanic << "\n";
    RecordProperty("panicToBlankP50Milliseconds", std::to_string(p50));
    RecordProperty("panicToBlankP99Milliseconds", std::to_string(p99));
    EXPECT_EQ(liveAfterPanic, 0);
}

// The disk stops answering just as a never-share mark is saved, as a stalled
// network home does, and stays so through several Panics: each still blanks
// the call at once, and the last mark reaches the disk once it answers again.
TEST_F(LiveRouteTest, PanicBlanksTheCallWhileTheDiskHoldsASaveAndTheSaveLandsLater) {
    constexpr int rounds = 8;
    const std::filesystem::path gate = ::testing::TempDir() + "zoriva-stuck-disk-" + std::to_string(::getpid());
    const QString asanOptions = qEnvironmentVariable("ASAN_OPTIONS");
    std::vector<Listed> displays;
    CallView call(desk);
    // The preloaded disk comes ahead of the sanitizer's runtime, which it does not need.
    startLiveSideBySide(call, displays,
                        {{"LD_PRELOAD", ZORIVA_STUCK_DISK},
                         {"ZORIVA_STUCK_DISK_GATE", QString::fromStdString(gate.string())},
                         {"ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0"}});
    if (HasFatalFailure()) return;
    const auto ask = [&](const std::string& token) {
        const InstanceAnswer answer = askInstance(zoriva.socket(), {instance::IntentRequest{token}}, 10s);
        const auto* replies = std::get_if<std::vector<std::string>>(&answer);
        return replies != nullptr && replies->size() == 1 ? replies->front() : std::string("no answer");
    };
    std::ofstream(gate) << "stuck";
    std::vector<double> milliseconds;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(call.awaitPicture([](const SharedFrame& frame) { return livePixels(frame) > 0; }, 20s).good)
            << "not live";
        EXPECT_EQ(ask("setNeverShare:true:" + displays[1].id), "applied");
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(ask("panic"), "applied");
        ASSERT_TRUE(call.awaitPicture([](const SharedFrame& frame) { return livePixels(frame) == 0; }, 10s).good)
            << "a window's pixels stay in the call after panic";
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        for (const std::string& token : {std::string("restoreFromPanic"), "setNeverShare:false:" + displays[1].id,
                                          "setShared:true:" + displays[1].id, std::string("goLive")}) {
            EXPECT_EQ(ask(token), "applied") << token;
        }
    }
    EXPECT_EQ(ask("setNeverShare:true:" + displays[1].id), "applied");
    EXPECT_TRUE(std::filesystem::exists(gate)) << "the disk answered all along";
    std::filesystem::remove(gate);
    drive({"quit"});
    const Finished ended = zoriva.finished();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    const nlohmann::json state = nlohmann::json::parse(zoriva.savedState(), nullptr, false);
    ASSERT_TRUE(state.is_object()) << zoriva.savedState();
    EXPECT_THAT(state["never_share"], ElementsAre(displays[1].id));
    std::sort(milliseconds.begin(), milliseconds.end());
    std::cout << "Panic to blank while the disk held a save: p50 " << milliseconds[milliseconds.size() / 2]
              << " ms, worst " << milliseconds.back() << " ms over " << milliseconds.size() << " rounds\n";
}

// Every picture a call that shares Zoriva's display now receives for a
// while, the display found again since the desk changed: none shows any of `colours`.
void expectNeverShown(HeadlessDesk& desk, const std::vector<std::uint32_t>& colours, const std::string& step) {
    std::vector<PictureWait> pictures;
    // While the host grows the screen back after a change, Zoriva's monitor
    // lies partly outside it and no client can read it: a read that the
    // server refuses is tried again on the display as it is then.
    for (int attempt = 0; attempt < 3 && pictures.empty(); ++attempt) {
        CallView call(desk);
        ASSERT_TRUE(call.awaitShown(30s)) << step;
        try {
            pictures = call.recordPictures([](const SharedFrame&) { return false; }, 2s);
        } catch (const std::runtime_error& refused) {
            std::cerr << step << ": " << refused.what() << "\n";
        }
    }
    ASSERT_FALSE(pictures.empty()) << step;
    for (const PictureWait& picture : pictures) {
        for (const std::uint32_t colour : colours) {
            EXPECT_EQ(pixelsOf(*picture.frame, colour), 0) << step << ", frame " << picture.frames;
        }
    }
    if (::testing::Test::HasFailure()) {
        x11::testing::writeFramePng(::testing::TempDir() + "never-share-twins.png", *pictures.back().frame);
    }
}

TEST_F(LiveRouteTest, ANeverShareTwinNeverReachesTheCallWhateverItsCablesDo) {
    // Both monitors report no EDID: twins known only by their connectors.
    zoriva.start();
    std::vector<Listed> displays = listed();
    ASSERT_EQ(displays.size(), 2u);
    x11::testing::MeetingClient desktop(desk.display());
    std::int64_t onDesk = 0;
    for (const SharedScreen& screen : desktop.screens()) onDesk += pixelsOf(desktop.capture(screen), cyan);
    ASSERT_GT(onDesk, 100'000) << "the marked monitor's window is not on the desk";

    {
        CallView call(desk);
        drive({"setNeverShare:true:" + displays[1].id, "setNeverShare:false:" + displays[0].id,
               "setShared:true:" + displays[0].id, "setLens:off", "setRoute:virtualDisplay:true", "goLive"});
        ASSERT_TRUE(call.awaitShown(30s));
        ASSERT_TRUE(call.awaitPicture([](const SharedFrame& frame) { return pixelsOf(frame, magenta) > 0; }, 30s).good)
            << "the twin told apart is not live";
    }
    expectNeverShown(desk, {cyan}, "live");
    desk.unplug(0);
    expectNeverShown(desk, {cyan}, "its twin unplugged");
    desk.plug(0, monitors[0]);
    expectNeverShown(desk, {cyan, magenta}, "its twin plugged back, perhaps into the other's port");

    drive({"setNeverShare:false:" + displays[0].id, "setShared:true:" + displays[0].id});
    {
        CallView call(desk);
        ASSERT_TRUE(call.awaitShown(30s));
        ASSERT_TRUE(call.awaitPicture([](const SharedFrame& frame) { return pixelsOf(frame, magenta) > 0; }, 30s).good)
            << "the twin told apart again is not live";
    }
    desk.unplug(1);
    expectNeverShown(desk, {cyan}, "the marked twin unplugged");
    desk.plug(1, monitors[1]);
    expectNeverShown(desk, {cyan, magenta}, "the marked twin plugged back, perhaps into the other's port");

    drive({"quit"});
    ASSERT_EQ(zoriva.finished().status, 0);
    zoriva.start();
    displays = listed();
    ASSERT_EQ(displays.size(), 2u);
    drive({"setShared:true:" + displays[0].id, "setShared:true:" + displays[1].id, "setLens:off",
           "setRoute:virtualDisplay:true", "goLive"});
    expectNeverShown(desk, {cyan, magenta}, "restarted");

    drive({"quit"});
    EXPECT_EQ(zoriva.finished().status, 0);
}

// Debian's notification daemon on the desk, on a message bus of its own,
// drawing its popups in one flat colour at the top left of the first monitor.
class NotificationDaemon {
public:
    static constexpr std::uint32_t colour = 0x20E020;

    explicit NotificationDaemon(const std::string& display) {
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (m_bus.waitForReadyRead(5000)) m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        const auto config = m_directory.path() / "dunstrc";
        std::ofstream(config) << "[global]\nmonitor = 0\nfollow = none\norigin = top-left\noffset = 200x200\n"
                                 "width = 600\nheight = 200\nframe_width = 0\npadding = 40\n"
                                 "[urgency_normal]\nbackground = \"#20E020\"\nforeground = \"#20E020\"\n"
                                 "timeout = 0\n";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        environment.remove("WAYLAND_DISPLAY");
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start("dunst", {"-config", QString::fromStdString(config.string())});
        m_environment = environment;
    }
    ~NotificationDaemon() {
        for (QProcess* process : {&m_daemon, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
        }
    }

    // Sends one as an application would; true once the daemon took it. The
    // daemon may still be starting: the bus refuses a name nobody owns yet.
    bool notify(const QString& summary) {
        QProcess waiter;
        waiter.setProcessEnvironment(m_environment);
        waiter.start("gdbus", {"wait", "--session", "--timeout", "10", "org.freedesktop.Notifications"});
        if (!waiter.waitForFinished(15000) || waiter.exitCode() != 0) return false;
        QProcess sender;
        sender.setProcessEnvironment(m_environment);
        sender.start("notify-send", {summary, "A private message"});
        return sender.waitForFinished(10000) && sender.exitCode() == 0;
    }

private:
    testing::TemporaryDirectory m_directory;
    QProcess m_bus;
    QProcess m_daemon;
    QString m_address;
    QProcessEnvironment m_environment;
};

TEST_F(LiveRouteTest, ANotificationOverASharedMonitorShowsOnTheDeskButNeverInTheCall) {
    std::vector<Listed> displays;
    CallView call(desk);
    startLiveSideBySide(call, displays);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(call.awaitPicture([](const SharedFrame& frame) { return pixelsOf(frame, magenta) > 0; }, 30s).good);

    NotificationDaemon daemon(desk.display());
    ASSERT_TRUE(daemon.notify("Salary review"));
    // On the desk first, where the presenter sees it.
    x11::testing::MeetingClient desktop(desk.display());
    std::optional<SharedScreen> left;
    for (const SharedScreen& screen : desktop.screens()) {
        if (screen.x == 0 && screen.y == 0) left = screen;
    }
    ASSERT_TRUE(left);
    std::int64_t onDesk = 0;
    ASSERT_TRUE(call.awaitRootChange(
        [&] { return (onDesk = pixelsOf(desktop.capture(*left), NotificationDaemon::colour)) > 10'000; }, 20s))
        << onDesk << " pixels of the popup on the desk";

    // Never in the call: every picture drawn while it shows, for a while.
    const std::vector<PictureWait> pictures = call.recordPictures([](const SharedFrame&) { return false; }, 3s);
    ASSERT_FALSE(pictures.empty());
    for (const PictureWait& picture : pictures) {
        EXPECT_EQ(pixelsOf(*picture.frame, NotificationDaemon::colour), 0) << "frame " << picture.frames;
        EXPECT_GT(pixelsOf(*picture.frame, magenta), 0) << "frame " << picture.frames << " is not live";
    }
    keepIfFailed("notification-absent", *pictures.back().frame);

    drive({"quit"});
    EXPECT_EQ(zoriva.finished().status, 0);
}

TEST_F(LiveRouteTest, ADisplayMarkedNeverShareStaysOutOfThePictureAfterARestart) {
    // Two different monitors, each known by its EDID.
    desk.setEdid(0, x11::testing::makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 1}));
    desk.setEdid(1, x11::testing::makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 2}));
    zoriva.start();
    const std::vector<Listed> displays = listed();
    ASSERT_EQ(displays.size(), 2u);
    drive({"setNeverShare:true:" + displays[1].id, "quit"});
    ASSERT_EQ(zoriva.finished().status, 0);
    const nlohmann::json saved = nlohmann::json::parse(zoriva.savedState(), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << zoriva.savedState();
    EXPECT_THAT(saved["never_share"], ElementsAre(displays[1].id));

    // Asked to share both, the restarted Zoriva shows only the display it may:
    // alone in the picture, it fills the Stage.
    zoriva.start();
    CallView call(desk);
    drive({"setShared:true:" + displays[0].id, "setShared:true:" + displays[1].id, "setLens:off",
           "setRoute:virtualDisplay:true", "goLive"});
    ASSERT_TRUE(call.awaitShown(30s));
    const auto metrics = core::layout::LayoutMetrics::from_canvas(std::uint32_t(call.screen().width),
                                                                  std::uint32_t(call.screen().height));
    const PixelRect& left = displays[0].frame;
    const core::Rect solo = core::layout::fit_inside(double(left.width) / left.height, metrics.available());
    const Box expected = mapped(markers[0].place, left, solo);
    const PictureWait shown = call.awaitPicture(
        [&](const SharedFrame& frame) { return placement(frame, expected, magenta) == Placement{}; }, 30s);
    ASSERT_TRUE(shown.frame);
    EXPECT_EQ(placement(*shown.frame, expected, magenta), Placement{});
    EXPECT_EQ(pixelsOf(*shown.frame, cyan), 0);
    keepIfFailed("never-share-restart", *shown.frame);

    drive({"quit"});
    const Finished ended = zoriva.finished();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

}  // namespace
}  // namespace zoriva
