// Zoriva's own windows on a running desk with a window manager: the HUD, the
// edge tallies, the main window (framed by the window manager) and onboarding
// sit over the shared monitor and never reach the picture the call receives;
// a click on a display in the main window's desk map spotlights it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "CallView.hpp"
#include "RunningZoriva.hpp"
#include "zoriva/core/layout.hpp"
#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/x11/testing/DeskWindows.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using testing::CallView;
using testing::Finished;
using testing::PictureWait;
using testing::RunningZoriva;
using x11::testing::DeskWindow;
using x11::testing::HeadlessDesk;
using x11::testing::SharedFrame;

const std::vector<x11::testing::DeskMonitor> monitors{{.width = 1920, .height = 1080, .primary = true},
                                                      {.x = 1920, .width = 1280, .height = 1024}};
const PixelRect sharedMonitor{0, 0, 1920, 1080};

// Desk backgrounds no window of Zoriva's draws, one after the other.
constexpr std::uint32_t backgrounds[] = {0xC8F028, 0x28F0A0, 0xF0A028, 0xA028F0};
constexpr std::uint32_t rightBackground = 0x28C8F0;
constexpr int colourTolerance = 12;
// Canvas pixels at the tile's edges where scaling mixes in the Stage's
// background, and the rounded corners.
constexpr double edgeSpread = 2;
constexpr double cornerSize = 14;

bool near(std::uint32_t a, std::uint32_t b) {
    for (const int shift : {16, 8, 0}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > colourTolerance) return false;
    }
    return true;
}

// Pixels inside `tile` (less its edges and corners) showing neither colour.
std::int64_t foreignPixels(const SharedFrame& frame, const core::Rect& tile, std::uint32_t before,
                           std::uint32_t after) {
    const double left = tile.x + edgeSpread;
    const double top = tile.y + edgeSpread;
    const double right = tile.x + tile.w - edgeSpread;
    const double bottom = tile.y + tile.h - edgeSpread;
    std::int64_t found = 0;
    for (std::int32_t y = std::int32_t(std::ceil(top)); y < std::int32_t(bottom); ++y) {
        for (std::int32_t x = std::int32_t(std::ceil(left)); x < std::int32_t(right); ++x) {
            const bool nearSide = x < left + cornerSize || x >= right - cornerSize;
            const bool nearEnd = y < top + cornerSize || y >= bottom - cornerSize;
            if (nearSide && nearEnd) continue;
            const std::uint32_t shown = frame.rgb(x, y);
            found += near(shown, before) || near(shown, after) ? 0 : 1;
        }
    }
    return found;
}

class RunningDeskTest : public ::testing::Test {
protected:
    RunningDeskTest() {
        // Override-redirect, so the window manager leaves them exactly over their monitors.
        background = desk.openWindow(
            {.width = 1920, .height = 1080, .colour = backgrounds[0], .overrideRedirect = true});
        right = desk.openWindow(
            {.x = 1920, .width = 1280, .height = 1024, .colour = rightBackground, .overrideRedirect = true});
        // The pointer shows in the picture; on the monitor that is not shared it stays out.
        desk.movePointer(2500, 500);
    }

    std::vector<std::string> displayIDs() {
        const Finished answer = zoriva.command({"--diagnose", "--json"});
        EXPECT_EQ(answer.status, 0) << answer.errors;
        std::vector<std::string> ids;
        const nlohmann::json report = nlohmann::json::parse(answer.out, nullptr, false);
        if (!report.is_object()) return ids;
        for (const auto& display : report["displays"]) ids.push_back(display["id"]);
        return ids;
    }

    void drive(const std::vector<std::string>& tokens) {
        QStringList arguments{"--intent"};
        for (const std::string& token : tokens) arguments << QString::fromStdString(token);
        const Finished answered = zoriva.command(arguments);
        ASSERT_EQ(answered.status, 0) << answered.out << answered.errors;
    }

    // Zoriva's viewable windows other than the virtual display's cover.
    std::vector<DeskWindow> ourWindows(const CallView& call) {
        const PixelRect cover{call.screen().x, call.screen().y, call.screen().width, call.screen().height};
        std::vector<DeskWindow> ours;
        for (DeskWindow& window : x11::testing::deskWindows(desk.connection(), desk.root())) {
            if (window.viewable && window.wmClass == "zoriva" && window.frame != cover) ours.push_back(std::move(window));
        }
        return ours;
    }

    // The main window once it is on the desk; none after 20 s.
    std::optional<DeskWindow> awaitMainWindow(CallView& call) {
        std::optional<DeskWindow> main;
        call.awaitRootChange(
            [&] {
                for (DeskWindow& window : ourWindows(call)) {
                    if (window.title == "Zoriva") main = window;
                }
                return main.has_value();
            },
            20s);
        return main;
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    HeadlessDesk desk{{.monitors = monitors, .windowManager = true}};
    xcb_window_t background = XCB_NONE;
    xcb_window_t right = XCB_NONE;
    RunningZoriva zoriva{desk.display()};
};

TEST_F(RunningDeskTest, TheHUDTalliesAndWindowsOverASharedMonitorNeverReachThePicture) {
    zoriva.start();
    const std::vector<std::string> ids = displayIDs();
    ASSERT_EQ(ids.size(), 2u);
    CallView call(desk);
    drive({"setShared:true:" + ids[0], "setLayout:solo", "setLens:off", "setRoute:virtualDisplay:true", "goLive",
           "toggleHUD"});
    ASSERT_TRUE(call.awaitShown(30s));

    const auto titled = [&](const std::string& title) {
        const auto ours = ourWindows(call);
        return std::any_of(ours.begin(), ours.end(), [&](const DeskWindow& w) { return w.title == title; });
    };
    const auto tallied = [&] {
        const auto ours = ourWindows(call);
        return std::any_of(ours.begin(), ours.end(), [](const DeskWindow& w) { return w.overrideRedirect; });
    };
    ASSERT_TRUE(call.awaitRootChange([&] { return titled("Zoriva director HUD") && titled("Zoriva") && tallied(); }, 20s))
        << "the HUD, the main window or a tally never showed";
    // Below everything, as a desktop is, so every window of Zoriva's lies over it.
    desk.lowerWindow(background);
    const std::vector<DeskWindow> ours = ourWindows(call);
    for (const DeskWindow& window : ours) {
        EXPECT_TRUE(window.frame.intersection(sharedMonitor).has_value()) << window << " is not over the shared monitor";
    }

    const auto metrics = core::layout::LayoutMetrics::from_canvas(std::uint32_t(call.screen().width),
                                                                  std::uint32_t(call.screen().height));
    const core::Rect tile = core::layout::fit_inside(16.0 / 9.0, metrics.available());
    // Once the name label of the landing has gone, the tile shows the desk alone.
    const PictureWait settled = call.awaitPicture(
        [&](const SharedFrame& frame) { return foreignPixels(frame, tile, backgrounds[0], backgrounds[0]) == 0; }, 20s);
    ASSERT_TRUE(settled.frame);
    EXPECT_TRUE(settled.good) << foreignPixels(*settled.frame, tile, backgrounds[0], backgrounds[0])
                              << " pixels of the tile are not the desk's";
    if (!settled.good) x11::testing::writeFramePng(::testing::TempDir() + "running-desk-settled.png", *settled.frame);

    // Each change of the desk is captured with Zoriva's windows over it; every
    // frame shows the desk as it was or as it became, nothing else.
    for (std::size_t step = 1; step < std::size(backgrounds); ++step) {
        call.markFrames();
        desk.recolourWindow(background, backgrounds[step]);
        const std::vector<PictureWait> pictures = call.recordPictures(
            [&](const SharedFrame& frame) {
                return near(frame.rgb(std::int32_t(tile.x + tile.w / 2), std::int32_t(tile.y + tile.h / 2)),
                            backgrounds[step]);
            },
            10s);
        EXPECT_TRUE(pictures.back().good) << "the desk's change never reached the picture";
        for (const PictureWait& picture : pictures) {
            const std::int64_t foreign = foreignPixels(*picture.frame, tile, backgrounds[step - 1], backgrounds[step]);
            EXPECT_EQ(foreign, 0) << "frame " << picture.frames << " after the change to background " << step;
            if (foreign != 0) {
                x11::testing::writeFramePng(::testing::TempDir() + "running-desk-" + std::to_string(step) + ".png",
                                            *picture.frame);
            }
        }
    }

    drive({"quit"});
    const Finished ended = zoriva.finished();
    EXPECT_EQ(ended.status, 0) << ended.errors;
}

// The centre of the largest patch of `colour` in `frame`, in its pixels, its size and two of its bounds.
struct Patch {
    std::int64_t pixels = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t top = 0;  // its topmost row and rightmost column
    std::int32_t right = 0;
};

Patch largestPatch(const SharedFrame& frame, std::uint32_t colour) {
    std::vector<bool> seen(std::size_t(frame.width) * std::size_t(frame.height), false);
    Patch best;
    for (std::int32_t start = 0; start < frame.width * frame.height; ++start) {
        if (seen[std::size_t(start)] || !near(frame.rgb(start % frame.width, start / frame.width), colour)) continue;
        std::vector<std::int32_t> open{start};
        seen[std::size_t(start)] = true;
        std::int64_t count = 0, sumX = 0, sumY = 0;
        std::int32_t top = frame.height, right = 0;
        while (!open.empty()) {
            const std::int32_t at = open.back();
            open.pop_back();
            const std::int32_t x = at % frame.width, y = at / frame.width;
            ++count, sumX += x, sumY += y;
            top = std::min(top, y), right = std::max(right, x);
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const std::int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= frame.width || ny >= frame.height) continue;
                const std::int32_t next = ny * frame.width + nx;
                if (seen[std::size_t(next)] || !near(frame.rgb(nx, ny), colour)) continue;
                seen[std::size_t(next)] = true;
                open.push_back(next);
            }
        }
        if (count > best.pixels) best = {count, std::int32_t(sumX / count), std::int32_t(sumY / count), top, right};
    }
    return best;
}

TEST_F(RunningDeskTest, ClickingADisplayOnTheDeskMapSpotlightsIt) {
    zoriva.start();
    const std::vector<std::string> ids = displayIDs();
    ASSERT_EQ(ids.size(), 2u);
    CallView call(desk);
    drive({"setShared:true:" + ids[0], "setShared:true:" + ids[1], "setLayout:solo", "setLens:off",
           "spotlight:" + ids[0], "setRoute:virtualDisplay:true", "goLive"});
    ASSERT_TRUE(call.awaitShown(30s));
    const std::optional<DeskWindow> main = awaitMainWindow(call);
    ASSERT_TRUE(main);

    desk.lowerWindow(background);
    desk.lowerWindow(right);
    const auto metrics = core::layout::LayoutMetrics::from_canvas(std::uint32_t(call.screen().width),
                                                                  std::uint32_t(call.screen().height));
    const core::Rect first = core::layout::fit_inside(16.0 / 9.0, metrics.available());
    ASSERT_TRUE(call.awaitPicture(
                        [&](const SharedFrame& frame) {
                            return foreignPixels(frame, first, backgrounds[0], backgrounds[0]) == 0;
                        },
                        20s)
                    .good)
        << "the first display is not alone on the Stage";
    // The desk map draws each shared display as a patch of its identity
    // colour where it sits on the desk: the second display's is the large
    // patch right of the first's.
    x11::testing::MeetingClient reader(desk.display());
    const x11::testing::SharedScreen area{.x = main->area.x, .y = main->area.y, .width = main->area.width,
                                          .height = main->area.height};
    // Read again after each repaint of the window until the map shows.
    x11::testing::DrawingWatch painted(desk.display(), main->client);
    std::vector<Patch> items;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
        const SharedFrame shown = reader.capture(area);
        items.clear();
        for (const RGBA& identity : ZRPalette::identityColors) {
            const auto level = [](float channel) { return std::uint32_t(std::lround(channel * 255)); };
            const Patch patch =
                largestPatch(shown, level(identity.r) << 16 | level(identity.g) << 8 | level(identity.b));
            if (patch.pixels > 2000) items.push_back(patch);
        }
    } while (items.size() != 2 && painted.awaitNext(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())));
    ASSERT_EQ(items.size(), 2u) << "the desk map's displays were not found";
    const Patch second = items[0].x > items[1].x ? items[0] : items[1];
    desk.movePointer(area.x + second.x, area.y + second.y);
    desk.click();

    const core::Rect tile = core::layout::fit_inside(1280.0 / 1024.0, metrics.available());
    const PictureWait spotlit = call.awaitPicture(
        [&](const SharedFrame& frame) { return foreignPixels(frame, tile, rightBackground, rightBackground) == 0; }, 20s);
    ASSERT_TRUE(spotlit.frame);
    EXPECT_TRUE(spotlit.good) << "the second display did not come to the Stage";
    if (!spotlit.good) x11::testing::writeFramePng(::testing::TempDir() + "desk-map-click.png", *spotlit.frame);
}


// The colour filling most of `frame`: a window's background.
std::uint32_t commonest(const SharedFrame& frame) {
    std::unordered_map<std::uint32_t, std::int64_t> counts;
    for (std::int32_t y = 0; y < frame.height; ++y) {
        for (std::int32_t x = 0; x < frame.width; ++x) ++counts[frame.rgb(x, y)];
    }
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
           })->first;
}

// The span of pixels other than `background` through (x, y) along a row or
// a column, bounds inclusive; none when (x, y) is background itself.
struct Span {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

std::optional<Span> rowSpan(const SharedFrame& frame, std::int32_t x, std::int32_t y, std::uint32_t background) {
    if (frame.rgb(x, y) == background) return std::nullopt;
    Span span{x, x};
    while (span.first > 0 && frame.rgb(span.first - 1, y) != background) --span.first;
    while (span.last + 1 < frame.width && frame.rgb(span.last + 1, y) != background) ++span.last;
    return span;
}

// The main window's Panic button, in the window's pixels: the rightmost
// button of the row above "The call receives", whose preview is the Stage's
// dark canvas and ends where the button row ends. None when the row does not
// hold three buttons there.
std::optional<Patch> panicButton(const SharedFrame& window) {
    const std::uint32_t background = commonest(window);
    const auto level = [](float channel) { return std::uint32_t(std::lround(channel * 255)); };
    const RGBA stage = ZRPalette::stage;
    const Patch canvas = largestPatch(window, level(stage.r) << 16 | level(stage.g) << 8 | level(stage.b));
    if (canvas.pixels < 10000) return std::nullopt;
    // Inside the canvas's right edge, clear of the rounded corners.
    const std::int32_t x = canvas.right - 8;
    std::int32_t y = canvas.top - 1;
    while (y >= 0 && window.rgb(x, y) != background) --y;  // the preview's frame
    while (y >= 0 && window.rgb(x, y) == background) --y;  // the gap beside the section title
    const std::int32_t bottom = y;
    while (y >= 0 && window.rgb(x, y) != background) --y;
    const std::int32_t middle = (bottom + y + 1) / 2;
    if (y < 0 || bottom - y < 16) return std::nullopt;
    const std::optional<Span> panic = rowSpan(window, x, middle, background);
    if (!panic) return std::nullopt;
    std::int32_t buttons = 1;
    for (std::int32_t left = panic->first - 1; left >= 0; --left) {
        if (const auto other = rowSpan(window, left, middle, background); other) {
            ++buttons;
            left = other->first;
        }
    }
    if (buttons < 3 || panic->last - panic->first < 40) return std::nullopt;
    return Patch{.pixels = std::int64_t(panic->last - panic->first + 1) * (bottom - y),
                 .x = (panic->first + panic->last) / 2,
                 .y = middle};
}

TEST_F(RunningDeskTest, HoldingTheMainWindowsPanicButtonForHalfASecondBlanksTheStage) {
    zoriva.start();
    const std::vector<std::string> ids = displayIDs();
    ASSERT_EQ(ids.size(), 2u);
    CallView call(desk);
    drive({"setShared:true:" + ids[0], "setShared:true:" + ids[1], "setLayout:split", "setLens:off",
           "setRoute:virtualDisplay:true", "goLive"});
    ASSERT_TRUE(call.awaitShown(30s));
    const std::optional<DeskWindow> main = awaitMainWindow(call);
    ASSERT_TRUE(main);
    desk.lowerWindow(background);
    desk.lowerWindow(right);

    const auto shows = [](const SharedFrame& frame, std::uint32_t colour) {
        for (std::int32_t y = 0; y < frame.height; ++y) {
            for (std::int32_t x = 0; x < frame.width; ++x) {
                if (near(frame.rgb(x, y), colour)) return true;
            }
        }
        return false;
    };
    const auto bothShown = [&](const SharedFrame& frame) {
        return shows(frame, backgrounds[0]) && shows(frame, rightBackground);
    };
    const auto blanked = [&](const SharedFrame& frame) {
        return !shows(frame, backgrounds[0]) && !shows(frame, rightBackground);
    };
    ASSERT_TRUE(call.awaitPicture(bothShown, 20s).good) << "both test windows never showed in the picture";

    x11::testing::MeetingClient reader(desk.display());
    const x11::testing::SharedScreen area{.x = main->area.x, .y = main->area.y, .width = main->area.width,
                                          .height = main->area.height};
    x11::testing::DrawingWatch painted(desk.display(), main->client);
    std::optional<Patch> panic;
    SharedFrame shown;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
        shown = reader.capture(area);
        panic = panicButton(shown);
    } while (!panic && painted.awaitNext(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now())));
    if (!panic) x11::testing::writeFramePng(::testing::TempDir() + "panic-button-missing.png", shown);
    ASSERT_TRUE(panic) << "the main window's Panic button was not found";
    desk.movePointer(area.x + panic->x, area.y + panic->y);

    // A press released well before the half second is no panic: the picture
    // keeps both windows past it (a panic would have stayed). The server
    // times the press, since reading pictures meanwhile could stretch it.
    desk.pressButtonFor(1, 200ms);
    call.markFrames();
    const PictureWait tapped = call.awaitPicture(blanked, 1500ms);
    EXPECT_FALSE(tapped.good) << "a short press blanked the Stage";
    if (tapped.good) x11::testing::writeFramePng(::testing::TempDir() + "panic-tap.png", *tapped.frame);

    // Held, the button blanks the Stage once the half second is up, while
    // it is still held.
    call.markFrames();
    const auto pressed = std::chrono::steady_clock::now();
    desk.pressButton(1);
    const PictureWait held = call.awaitPicture(blanked, 10s);
    const auto heldFor = std::chrono::steady_clock::now() - pressed;
    desk.releaseButton(1);
    ASSERT_TRUE(held.frame);
    EXPECT_TRUE(held.good) << "holding Panic never blanked the Stage";
    EXPECT_GE(heldFor, 500ms) << "the Stage blanked before the half second was up";
    if (!held.good) x11::testing::writeFramePng(::testing::TempDir() + "panic-held.png", *held.frame);
}

}  // namespace
}  // namespace zoriva
