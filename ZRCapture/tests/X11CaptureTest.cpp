/*
 * End-to-end tests of X11 capture through X11CaptureHarness. Each test builds a headless desk of
 * override-redirect windows, reconciles capture requests, waits for frames, and compares them
 * pixel by pixel with an Image drawn by hand. They cover which windows are left out, scaling, idle
 * samples, surface reuse, in-place updates, unplugging, a stream released by its own stop notice,
 * a missing display, the pointer, private monitors, and launch notices. Nest makes raw child
 * windows on the desk's own connection, for the cases the desk's openWindow does not build.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>
#include <set>
#include <thread>

#include "X11CaptureHarness.hpp"
#include "zoriva/capture/CaptureStopReason.hpp"
#include "zoriva/capture/StreamReceiver.hpp"
#include "zoriva/capture/X11CaptureErrors.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva::testing {
namespace {


// A 640×480 primary at the origin, with a 320×240 monitor to its right at x = 640.
const DeskOptions twoMonitors{.monitors = {{.width = 640, .height = 480, .primary = true},
                                           {.x = 640, .width = 320, .height = 240}}};

// Override-redirect, so no window manager moves the window; the class defaults to "editor".
WindowOptions placed(PixelRect rect, std::uint32_t colour, std::optional<std::string> wmClass = "editor") {
    return {.x = rect.x,
            .y = rect.y,
            .width = std::uint16_t(rect.width),
            .height = std::uint16_t(rect.height),
            .colour = colour,
            .wmClass = std::move(wmClass),
            .overrideRedirect = true};
}

TEST(X11Capture, FramesShowTheWindowsOnEachDisplayExactly) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    harness.desk.openWindow(placed({640, 0, 320, 240}, white));
    harness.desk.openWindow(placed({100, 100, 200, 150}, green));
    harness.desk.openWindow(placed({500, 150, 250, 60}, blue));  // on both monitors
    harness.reconcile({harness.request("a", 0), harness.request("b", 1)});

    Image left = Image::filled(640, 480, red);
    left.fill({100, 100, 200, 150}, green);
    left.fill({500, 150, 250, 60}, blue);
    Image right = Image::filled(320, 240, white);
    // The blue window starts at x = 500 on the desk, which is 500 - 640 = -140 in the second
    // display's coordinates.
    right.fill({-140, 150, 250, 60}, blue);
    const auto a = harness.frameAfter("a", 0);
    const auto b = harness.frameAfter("b", 0);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(matches("two-displays-a", Image::of(*a), left));
    EXPECT_TRUE(matches("two-displays-b", Image::of(*b), right));
}

TEST(X11Capture, ZorivaWindowsAndThisProcessesWindowsAreAbsentWithWhatLiesBeneathShown) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    harness.desk.openWindow(placed({100, 100, 200, 150}, green));
    harness.desk.openWindow(placed({150, 120, 200, 100}, yellow, "zoriva"));
    WindowOptions ours = placed({400, 300, 100, 100}, magenta, "tool");
    // This window has an ordinary class but this process's pid, the one the backend was given, so
    // it must be left out too.
    ours.pid = std::uint32_t(getpid());
    harness.desk.openWindow(ours);
    harness.reconcile({harness.request("a", 0)});

    // The yellow window covered part of the green one; the expected image shows all of the green
    // there.
    Image expected = Image::filled(640, 480, red);
    expected.fill({100, 100, 200, 150}, green);
    const auto frame = harness.frameAfter("a", 0);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(matches("own-windows-absent", Image::of(*frame), expected));
}

TEST(X11Capture, ExcludedApplicationsAreAbsentWhateverTheCaseAndBlanksOfTheirClass) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    harness.desk.openWindow(placed({50, 50, 300, 300}, magenta, "Chat"));
    harness.desk.openWindow(placed({300, 300, 100, 100}, orange, "ChatBox"));
    // The exclusion has surrounding spaces, a newline and a different case, yet it must match
    // "Chat" and still not match "ChatBox".
    harness.reconcile({harness.request("a", 0)}, {"  CHAT \n"});

    Image expected = Image::filled(640, 480, red);
    expected.fill({300, 300, 100, 100}, orange);
    const auto frame = harness.frameAfter("a", 0);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(matches("excluded-absent", Image::of(*frame), expected));
}

// The exact area average of `pattern` (0xRRGGBB per source pixel) over each target pixel.
Image areaAverage(const std::function<std::uint32_t(int, int)>& pattern, int sourceWidth, int sourceHeight,
                  int width, int height) {
    // Each target pixel covers a step × step area of source pixels, and each source pixel is
    // weighted by how much of it lies inside that area. At 2.5:1, target x = 0 covers source 0 to
    // 2.5: pixels 0 and 1 count fully and pixel 2 counts half.
    Image image = Image::filled(width, height, 0);
    const double stepX = double(sourceWidth) / width;
    const double stepY = double(sourceHeight) / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sums[3] = {0, 0, 0};
            double total = 0;
            for (int sy = int(std::floor(y * stepY)); sy < int(std::ceil((y + 1) * stepY)); ++sy) {
                const double wy = std::min<double>(sy + 1, (y + 1) * stepY) - std::max<double>(sy, y * stepY);
                for (int sx = int(std::floor(x * stepX)); sx < int(std::ceil((x + 1) * stepX)); ++sx) {
                    const double wx = std::min<double>(sx + 1, (x + 1) * stepX) - std::max<double>(sx, x * stepX);
                    const std::uint32_t colour = pattern(sx, sy);
                    for (int channel = 0; channel < 3; ++channel) {
                        // Channel 0 is taken with a shift of 16, so channels run red, green, blue,
                        // and are packed back in the same order below.
                        sums[channel] += wx * wy * double(colour >> (16 - 8 * channel) & 0xff);
                    }
                    total += wx * wy;
                }
            }
            std::uint32_t averaged = 0;
            for (int channel = 0; channel < 3; ++channel) {
                // Each channel is the weighted sum over the total weight, rounded to the nearest
                // integer.
                averaged = averaged << 8 | std::uint32_t(std::lround(sums[channel] / total));
            }
            image.pixels[std::size_t(y) * width + x] = averaged;
        }
    }
    return image;
}

TEST(X11Capture, ScaledFramesHaveTheRequestedSizeAndTheAreaAveragesWithoutAliasing) {
    X11CaptureHarness harness(twoMonitors);
    // A one-pixel grating on the left, 40-pixel red and blue squares on the right.
    WindowOptions grating = placed({0, 0, 320, 480}, 0);
    grating.pattern = Pattern::checkerboard(1, 0x000000, white);
    harness.desk.openWindow(grating);
    WindowOptions squares = placed({320, 0, 320, 480}, 0);
    squares.pattern = Pattern::checkerboard(40, red, blue);
    harness.desk.openWindow(squares);
    // 640×480 scaled to 256×192 is 2.5:1 on both axes.
    harness.reconcile({harness.request("a", 0, PixelSize{256, 192})});  // 2.5:1

    // Source pixel lookup across both windows; the squares' pattern is indexed from its own left
    // edge.
    const auto source = [&](int x, int y) {
        return x < 320 ? grating.pattern->at(x, y) : squares.pattern->at(x - 320, y);
    };
    const Image expected = areaAverage(source, 640, 480, 256, 192);
    const auto frame = harness.frameAfter("a", 0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelSize, (PixelSize{256, 192}));
    const Image actual = Image::of(*frame);
    ASSERT_EQ(actual.width, 256);
    // The grating is flat mid-grey; a single bilinear pass at 2.5:1 would show bands.
    Image grating_actual = Image::filled(120, 192, 0);
    // The grating's 320 source columns map to target columns 0 through 127; the first 120 of these
    // are checked.
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 120; ++x) grating_actual.pixels[std::size_t(y) * 120 + x] = actual.at(x, y);
    }
    // Alternating black and white one-pixel cells average to mid-grey; a tolerance of 2 allows for
    // rounding.
    EXPECT_TRUE(matches("grating-2.5", grating_actual, Image::filled(120, 192, 0x808080), 2));
    // Squares: exact inside, within a fraction of the step at their edges.
    double totalError = 0;
    int largest = 0;
    for (int y = 0; y < 192; ++y) {
        // Target columns 128 and up cover the squares. Each 40-pixel square spans 40 / 2.5 = 16
        // target pixels.
        for (int x = 128; x < 256; ++x) {
            for (int shift : {0, 8, 16}) {
                const int error = std::abs(int(actual.at(x, y) >> shift & 0xff) - int(expected.at(x, y) >> shift & 0xff));
                totalError += error;
                largest = std::max(largest, error);
            }
        }
    }
    const double meanError = totalError / (128.0 * 192 * 3);
    EXPECT_LE(meanError, 3.0);
    EXPECT_LE(largest, 64);
    // The images are written only when either bound fails.
    if (meanError > 3.0 || largest > 64) writeComparison("squares-2.5", actual, expected);
}

TEST(X11Capture, AStillDisplayDeliversIdleSamplesAndAMovedWindowShowsInTheNextFrame) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    const xcb_window_t square = harness.desk.openWindow(placed({10, 10, 100, 100}, green));
    // Asks for 120 fps, so idle samples build up quickly on a still desk.
    harness.reconcile({harness.request("a", 0, std::nullopt, 120)});
    ASSERT_TRUE(harness.frameAfter("a", 0));

    const auto idleAtLeast = [&](std::uint64_t count) {
        // Captures the harness by reference and `count` by value, so each returned check keeps its
        // own threshold.
        return [&harness, count] {
            const auto stats = harness.service->stats();
            return stats.contains("a") && stats.at("a").idle >= count;
        };
    };
    ASSERT_TRUE(harness.eventually(idleAtLeast(5)));
    const auto still = harness.service->stats().at("a");
    // After 20 more idle samples, nothing new may have been delivered or discarded.
    ASSERT_TRUE(harness.eventually(idleAtLeast(still.idle + 20)));
    const auto later = harness.service->stats().at("a");
    EXPECT_EQ(later.delivered, still.delivered) << "a still display delivered new pixels";
    EXPECT_EQ(later.discarded, 0u);

    const std::uint64_t before = harness.service->latestFrame("a")->sequence;
    harness.desk.moveWindow(square, 300, 200, 100, 100);
    Image expected = Image::filled(640, 480, red);
    expected.fill({300, 200, 100, 100}, green);
    // frameShowing allows one frame composed before the move took effect.
    const auto moved = harness.frameShowing("a", before, expected);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(matches("moved-window", Image::of(*moved), expected));
}

// A reader that caches pixels by surface (the compositor's textures) must
// see the stream's few memory blocks again, each new frame as a change of
// content, and not one new surface per frame.
TEST(X11Capture, FramesComeBackInTheSurfacesOfTheirMemoryWithANewSeedEachTime) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    const auto square = harness.desk.openWindow(placed({0, 0, 100, 100}, green));
    harness.reconcile({harness.request("a", 0)});
    // Distinct surface ids and distinct (id, seed) pairs are collected separately, to check reuse
    // and change marking apart.
    std::set<Surface::ID> surfaces;
    std::set<std::pair<Surface::ID, std::uint64_t>> frames;
    std::uint64_t sequence = 0;
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        // Each step moves the green square 20 pixels further right, so every frame differs from
        // the one before.
        harness.desk.moveWindow(square, 20 * step, 0, 100, 100);
        Image expected = Image::filled(640, 480, red);
        expected.fill({20 * step, 0, 100, 100}, green);
        const auto frame = harness.frameShowing("a", sequence, expected);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(matches("reused-" + std::to_string(step), Image::of(*frame), expected));
        // The next step waits for a frame after this one.
        sequence = frame->sequence;
        surfaces.insert(frame->surface->id());
        frames.insert({frame->surface->id(), frame->surface->seed()});
    }
    EXPECT_LE(surfaces.size(), 3u) << "the latest frame, the one being read and one held by this test";
    EXPECT_EQ(frames.size(), std::size_t(steps)) << "a frame reused a surface without marking its content changed";
}

TEST(X11Capture, ConfigurationChangesApplyInPlace) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    harness.desk.openWindow(placed({0, 0, 320, 240}, green));
    harness.reconcile({harness.request("a", 0)});
    const auto first = harness.frameAfter("a", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelSize, (PixelSize{640, 480}));

    // Same display, now at 320×240 and 30 fps.
    harness.reconcile({harness.request("a", 0, PixelSize{320, 240}, 30)});
    // The update composes one frame of the new size, which may already be the
    // latest when it returns; nothing on the desk moves to make another.
    Image expected = Image::filled(320, 240, red);
    // At half size, the 320×240 green window becomes 160×120.
    expected.fill({0, 0, 160, 120}, green);
    const auto smaller = harness.frameShowing("a", first->sequence, expected);
    ASSERT_TRUE(smaller);
    EXPECT_TRUE(matches("resized", Image::of(*smaller), expected));
    // Updated, not restarted: the slot and its counters carried on.
    EXPECT_GE(harness.service->stats().at("a").delivered, 2u);
}

TEST(X11Capture, UnpluggingACapturedMonitorEndsItsStreamAsDisplayUnavailable) {
    X11CaptureHarness harness(twoMonitors);
    harness.reconcile({harness.request("a", 0), harness.request("b", 1)});
    ASSERT_TRUE(harness.frameAfter("b", 0));
    // Only the second monitor goes; display "a" must keep its stream.
    harness.desk.unplug(1);

    ASSERT_TRUE(harness.eventually([&] { return !harness.streamErrors().empty(); }));
    const auto errors = harness.streamErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, DisplayID("b"));
    // The failure is mapped to a stop reason using the backend's stream error codes.
    EXPECT_EQ(captureStopReason(errors[0].second, X11CaptureErrors::streamErrorCodes()),
              CaptureStopReason::displayUnavailable)
        << errors[0].second;
    // The ended stream's slot is gone, while "a" still has its latest frame.
    EXPECT_FALSE(harness.service->latestFrame("b"));
    EXPECT_TRUE(harness.service->latestFrame("a"));
}

// Where the last reference to a stream goes when its stop notice drops it.
enum class LastRelease { onItsOwnThread, onAThreadTheNoticeWaitsFor };

// Runs the release test once for each LastRelease value.
class X11CaptureRelease : public ::testing::TestWithParam<LastRelease> {};

TEST_P(X11CaptureRelease, AStreamDroppedByItsOwnStopNoticeEndsWithoutHangingOrAborting) {
    X11CaptureHarness harness(twoMonitors);
    auto session = harness.backend->makeSession();
    ASSERT_TRUE(session.ok());
    std::shared_ptr<CaptureStream> stream;
    std::promise<void> noticeDone;
    auto onStop = [&](const DisplayID&, std::uint64_t, const CaptureFailure&) {
        // Moves the only outside reference out of `stream`, so the notice holds the last one and
        // `stream` is empty when checked below.
        std::shared_ptr<CaptureStream> last = std::move(stream);
        if (GetParam() == LastRelease::onItsOwnThread) {
            last.reset();
        } else {
            // The other thread drops the reference while this notice waits on join.
            std::thread([last = std::move(last)]() mutable { last.reset(); }).join();
        }
        // Set only after the release has returned, so a release that hangs shows up as a timeout
        // below.
        noticeDone.set_value();
    };
    // A fresh store with no open slot and no frame callback: frames this stream delivers are
    // refused by the store, and only the stop notice matters.
    auto receiver = std::make_shared<StreamReceiver>(DisplayID("b"), 1, std::make_shared<FrameStore>(),
                                                     nullptr, onStop);
    auto started = session.value()->startStream(harness.request("b", 1), {}, receiver);
    ASSERT_TRUE(started.ok());
    stream = std::move(started.value());
    auto done = noticeDone.get_future();

    harness.desk.unplug(1);

    // The notice must finish within `patience`, whichever thread drops the stream.
    ASSERT_EQ(done.wait_for(X11CaptureHarness::patience), std::future_status::ready);
    EXPECT_FALSE(stream);
}

INSTANTIATE_TEST_SUITE_P(Releases, X11CaptureRelease,
                         ::testing::Values(LastRelease::onItsOwnThread, LastRelease::onAThreadTheNoticeWaitsFor));

TEST(X11Capture, ADisplayThatIsNotAMonitorFailsWithDisplayNotFound) {
    X11CaptureHarness harness;
    CaptureRequest missing = harness.request("a", 0);
    // 12345 is not one of the desk's monitors, so the stream must fail to start.
    missing.cgDisplayID = 12345;
    harness.reconcile({missing});
    // Read right after reconcile returns, with no wait, so the error must already be recorded by
    // then.
    const auto errors = harness.streamErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].second, CaptureFailure(CaptureError{captureError::DisplayNotFound{12345}}));
}

TEST(X11Capture, ThePointerIsDrawnOnlyWhenAsked) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    harness.desk.movePointer(320, 240);
    // Only "a" draws the pointer; "b" is requested without it.
    harness.reconcile({harness.request("a", 0, std::nullopt, 60, true), harness.request("b", 1)});
    const auto frame = harness.frameAfter("a", 0);
    ASSERT_TRUE(frame);
    const Image image = Image::of(*frame);
    int nearPointer = 0;
    int elsewhere = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Counts every non-red pixel, split by whether it lies within 32 pixels of the pointer
            // on both axes.
            if (image.at(x, y) == red) continue;
            (std::abs(x - 320) < 32 && std::abs(y - 240) < 32 ? nearPointer : elsewhere) += 1;
        }
    }
    EXPECT_GT(nearPointer, 10);
    EXPECT_EQ(elsewhere, 0);

    // Redrawn without the pointer; "b" is left out of this request set.
    harness.reconcile({harness.request("a", 0, std::nullopt, 60, false)});
    const auto hidden = harness.frameShowing("a", frame->sequence, Image::filled(640, 480, red));
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(matches("no-pointer", Image::of(*hidden), Image::filled(640, 480, red)));
}

TEST(X11Capture, UnderAWindowManagerTheFramesOfZorivaWindowsAreLeftOutToo) {
    // With a window manager running, the managed window below gets a frame that is not of class
    // "zoriva".
    X11CaptureHarness harness({.monitors = {{.width = 640, .height = 480, .primary = true}}, .windowManager = true});
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    WindowOptions managed = placed({100, 100, 300, 200}, yellow, "zoriva");
    // Not override-redirect, so the window manager reparents it into its frame.
    managed.overrideRedirect = false;
    harness.desk.openWindow(managed);
    harness.reconcile({harness.request("a", 0)});
    const auto frame = harness.frameAfter("a", 0);
    ASSERT_TRUE(frame);
    // The whole frame, decorations included, must be absent, leaving only red.
    EXPECT_TRUE(matches("framed-zoriva-absent", Image::of(*frame), Image::filled(640, 480, red)));
}

// Windows inside windows, made on the desk's own connection as window
// managers, tabbing clients and embedders make them.
class Nest {
public:
    explicit Nest(HeadlessDesk& desk) : m_desk(desk), m_c(desk.connection()) {}

    // A child of `parent` filling it, in `colour`, mapped unless asked not to.
    xcb_window_t child(xcb_window_t parent, std::uint16_t width, std::uint16_t height, std::uint32_t colour,
                       bool mapped = true) {
        // Created at 0,0 in its parent, with its background pixel set to `colour`, so it shows
        // that colour with no drawing.
        const xcb_window_t window = xcb_generate_id(m_c);
        const std::uint32_t values[] = {colour};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
        if (mapped) xcb_map_window(m_c, window);
        // Every Nest call syncs, so the server has applied it before the test's next step.
        m_desk.sync();
        return window;
    }
    void name(xcb_window_t window, const std::string& wmClass) {
        // WM_CLASS holds two NUL-terminated strings, instance then class; both are set to
        // `wmClass`.
        const std::string value = wmClass + '\0' + wmClass + '\0';
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(value.size()), value.data());
        m_desk.sync();
    }
    void typed(xcb_window_t window, const char* type) {
        const xcb_atom_t property = atom("_NET_WM_WINDOW_TYPE");
        const xcb_atom_t value = atom(type);
        // Sets _NET_WM_WINDOW_TYPE to a single atom.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, 1, &value);
        m_desk.sync();
    }
    void moveInto(xcb_window_t window, xcb_window_t parent) {
        // Reparented to the parent's origin, then mapped.
        xcb_reparent_window(m_c, window, parent, 0, 0);
        xcb_map_window(m_c, window);
        m_desk.sync();
    }
    // How many pixels of `rect` on the screen itself hold `colour`.
    std::size_t onScreen(const PixelRect& rect, std::uint32_t colour) {
        // Reads the root window's pixels, so the count reflects what the desk itself shows, with
        // no capture involved.
        const auto image = x11::reply(m_c, "GetImage",
                                      xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_desk.root(), std::int16_t(rect.x),
                                                    std::int16_t(rect.y), std::uint16_t(rect.width),
                                                    std::uint16_t(rect.height), ~0u),
                                      xcb_get_image_reply);
        if (!image) return 0;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(&*image));
        // Reads each pixel as 4 bytes and compares only its low 24 bits with `colour`.
        const std::size_t count = std::size_t(xcb_get_image_data_length(&*image)) / 4;
        return std::size_t(std::count_if(pixels, pixels + count, [&](std::uint32_t p) { return (p & 0xffffff) == colour; }));
    }

private:
    xcb_atom_t atom(const char* name) {
        // Asks with only-if-exists off, so the server creates the atom if needed; a failed reply
        // gives XCB_ATOM_NONE.
        const auto reply = x11::reply(m_c, "InternAtom", xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name),
                                      xcb_intern_atom_reply);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    HeadlessDesk& m_desk;
    xcb_connection_t* m_c;
};

// 300×200 at 100,100, so a fully covered rect has 60000 pixels.
const PixelRect frameRect{100, 100, 300, 200};

TEST(X11Capture, NotificationsAreLeftOutWhoeverShowsThem) {
    X11CaptureHarness harness(twoMonitors);
    harness.desk.openWindow(placed({0, 0, 640, 480}, red));
    Nest nest(harness.desk);
    // As a notification daemon shows one: placed by itself, typed before it maps.
    WindowOptions popup = placed(frameRect, yellow, "Dunst");
    const xcb_window_t shown = harness.desk.openWindow(popup);
    nest.typed(shown, "_NET_WM_WINDOW_TYPE_NOTIFICATION");
    // The popup really shows on the desk, so its absence below comes from capture alone.
    ASSERT_EQ(nest.onScreen(frameRect, yellow), std::size_t(frameRect.area()));
    harness.reconcile({harness.request("a", 0)});
    // frameShowing allows one frame that still shows the popup.
    const auto frame = harness.frameShowing("a", 0, Image::filled(640, 480, red));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(matches("notification-absent", Image::of(*frame), Image::filled(640, 480, red)));
}

// A Zoriva window somewhere inside another client's top-level: the whole top-level is left out.
struct Nesting {
    const char* name;
    std::optional<std::string> frameClass;  // the top-level's own WM_CLASS
    int depth;                               // levels from the top-level down to the Zoriva window
    bool classAfterCapture = false;          // the Zoriva window names its class while capture runs
    bool movedIn = false;                    // a Zoriva top-level moved into the frame while capture runs
};

TEST(X11Capture, ZorivaWindowsInsideOtherClientsTopLevelsLeaveThemOutWhole) {
    const Nesting cases[] = {
        {"frame-without-properties", std::nullopt, 1},
        {"frame-with-its-own-class", "Openbox", 1},
        {"embedded-in-a-framed-client", "Openbox", 2},
        {"three-levels-deep", "Tabs", 3},
        {"class-set-after-mapping", "Openbox", 2, true},
        {"moved-into-an-existing-frame", "Tabs", 1, false, true},
    };
    // Each case gets its own harness and desk.
    for (const Nesting& c : cases) {
        SCOPED_TRACE(c.name);
        X11CaptureHarness harness(twoMonitors);
        harness.desk.openWindow(placed({0, 0, 640, 480}, red));
        Nest nest(harness.desk);
        const xcb_window_t frame = harness.desk.openWindow(placed(frameRect, yellow, c.frameClass));
        // Each level holds the next; the levels between are an editor's windows.
        xcb_window_t parent = frame;
        // For a depth of d, d - 1 "Editor" windows sit between the top-level and the "zoriva"
        // window.
        for (int level = 1; level < c.depth; ++level) {
            parent = nest.child(parent, std::uint16_t(frameRect.width), std::uint16_t(frameRect.height), yellow);
            nest.name(parent, "Editor");
        }
        xcb_window_t ours = XCB_NONE;
        // In the moved-in case, no child is made here; a separate "zoriva" top-level is moved into
        // `parent` later.
        if (!c.movedIn) {
            ours = nest.child(parent, std::uint16_t(frameRect.width), std::uint16_t(frameRect.height), yellow);
            if (!c.classAfterCapture) nest.name(ours, "zoriva");
        }
        // The nested windows cover the frame entirely in yellow, so its absence must show as red
        // everywhere.
        ASSERT_EQ(nest.onScreen(frameRect, yellow), std::size_t(frameRect.area()));
        harness.reconcile({harness.request("a", 0)});
        std::uint64_t after = 0;
        // These cases must first show the frame, then lose it once the change is made.
        if (c.classAfterCapture || c.movedIn) {
            // Seen until the Zoriva window is known to be in it.
            Image before = Image::filled(640, 480, red);
            before.fill(frameRect, yellow);
            const auto shown = harness.frameShowing("a", 0, before);
            ASSERT_TRUE(shown);
            ASSERT_TRUE(matches(std::string(c.name) + "-before", Image::of(*shown), before));
            after = shown->sequence;
            if (c.classAfterCapture) nest.name(ours, "zoriva");
            if (c.movedIn) {
                // Opened apart from the frame and then reparented into `parent`, which is the
                // frame itself when the depth is 1.
                ours = harness.desk.openWindow(placed({500, 400, 100, 50}, yellow, "zoriva"));
                nest.moveInto(ours, parent);
            }
        }
        // The top-level is left out even though its own class is not "zoriva".
        const auto captured = harness.frameShowing("a", after, Image::filled(640, 480, red));
        ASSERT_TRUE(captured);
        EXPECT_TRUE(matches(c.name, Image::of(*captured), Image::filled(640, 480, red)));
    }
}

TEST(X11Capture, ANeverShareMonitorOverlappingTheCapturedOneIsBlackedOut) {
    // A projector showing part of the left monitor and more beyond it.
    X11CaptureHarness harness({.monitors = {{.width = 640, .height = 480, .primary = true},
                                            {.x = 400, .y = 300, .width = 320, .height = 240}}});
    // 720×540 covers both monitors, so the overlap is red before it is blacked out.
    harness.desk.openWindow(placed({0, 0, 720, 540}, red));
    CaptureRequest request = harness.request("a", 0);
    request.privateDisplays = {harness.desk.output(1)};
    harness.reconcile({request});
    Image expected = Image::filled(640, 480, red);
    // The private monitor overlaps the captured one by 640 - 400 = 240 by 480 - 300 = 180 pixels.
    expected.fill({400, 300, 240, 180}, 0x000000);
    const auto frame = harness.frameShowing("a", 0, expected);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(matches("overlapping-private", Image::of(*frame), expected));

    // Moved to lie wholly inside, it is blacked out where it is now.
    harness.desk.move(1, 100, 100);
    Image moved = Image::filled(640, 480, red);
    moved.fill({100, 100, 320, 240}, 0x000000);
    const auto later = harness.frameShowing("a", frame->sequence, moved);
    ASSERT_TRUE(later);
    EXPECT_TRUE(matches("inside-private", Image::of(*later), moved));
}

TEST(X11CaptureLaunches, AMappedWindowReportsItsClassAndProcess) {
    HeadlessDesk desk;
    X11CaptureBackend backend(desk.display(), std::uint32_t(getpid()));
    std::mutex mutex;
    std::condition_variable seen;
    std::vector<std::pair<std::string, std::uint32_t>> launches;
    // The callback may run on another thread, so each launch is recorded under the mutex and then
    // signalled.
    const auto registration = backend.observeApplicationLaunches([&](std::string_view id, std::uint32_t pid) {
        {
            const std::lock_guard lock(mutex);
            launches.emplace_back(id, pid);
        }
        seen.notify_all();
    });
    ASSERT_TRUE(registration);
    // Opened with no class or pid beyond these; the notice must report exactly this class and pid.
    WindowOptions chat{.x = 10, .y = 10, .colour = magenta, .wmClass = "Chat", .pid = 4321};
    desk.openWindow(chat);
    std::unique_lock lock(mutex);
    // Waits up to `patience` for the first launch.
    ASSERT_TRUE(seen.wait_for(lock, X11CaptureHarness::patience, [&] { return !launches.empty(); }));
    EXPECT_EQ(launches.front(), (std::pair<std::string, std::uint32_t>{"Chat", 4321}));
}

}  // namespace
}  // namespace zoriva::testing
