/*
 * Shows real widgets under Qt's xcb platform on the headless desk and reads back what the X server
 * keeps for their windows, using the desk's own connection rather than Qt's. syncQt must run
 * between changing a widget and reading the server, so that Qt's requests have been handled first.
 * The tests check that edge tallies are unmanaged, let clicks through and cover their display's
 * top edge in device pixels, and that the HUD is managed, takes the keyboard only on request and
 * moves off an unplugged monitor. A failed reply records a non-fatal failure and leaves the
 * helper's default value in place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include <xcb/xcb.h>
#include <xcb/shape.h>

#include <QApplication>
#include <QColor>
#include <QRegion>
#include <QTimer>

#include "Desk.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/foundation/RunEventLoopUntil.hpp"
#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/ui/EdgeTallyGeometry.hpp"
#include "zoriva/ui/HUDPlacement.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/EdgeTallyController.hpp"
#include "zoriva/widgets/EdgeTallyWindow.hpp"
#include "zoriva/widgets/HUDController.hpp"
#include "zoriva/widgets/HUDPanel.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/x11/XReply.hpp"

// QRect as gtest shows it on a failure.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace zoriva {
namespace {

using testing::desk;
using testing::runEventLoopUntil;

// Lets Qt send what it has queued, then waits until the server has handled it.
void syncQt() {
    // Lets Qt issue the window requests it has pending, so the queries below do not race the
    // widget's setup.
    QApplication::processEvents();
    xcb_connection_t* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // GetInputFocus is a cheap round trip: its reply arrives only after the server has handled
    // every earlier request on Qt's connection. A null error pointer drops any error, and free
    // accepts a null reply.
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

// The window as the X server keeps it, read on the desk's own connection.
struct ServerView {
    bool overrideRedirect = false;
    // The raw WM_CLASS bytes, NULs included.
    std::string wmClass;
    // Zero means an empty input shape, so pointer events pass through the window.
    std::size_t inputRectangles = 0;
};

ServerView serverView(xcb_window_t window) {
    xcb_connection_t* c = desk().connection();
    ServerView view;
    const auto attributes = x11::reply(c, "GetWindowAttributes", xcb_get_window_attributes(c, window),
                                       xcb_get_window_attributes_reply);
    EXPECT_TRUE(attributes) << attributes.error();
    if (attributes) view.overrideRedirect = attributes->override_redirect != 0;

    // The length counts 32-bit units, so up to 256 bytes are read. A missing property leaves the
    // class empty, and unlike the other two replies its failure is not reported.
    const auto wmClass = x11::reply(c, "GetProperty",
                                    xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                                    xcb_get_property_reply);
    if (wmClass) {
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
        view.wmClass.assign(bytes, std::size_t(xcb_get_property_value_length(wmClass.get())));
    }

    const auto input = x11::reply(c, "ShapeGetRectangles", xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT),
                                  xcb_shape_get_rectangles_reply);
    EXPECT_TRUE(input) << input.error();
    if (input) view.inputRectangles = std::size_t(xcb_shape_get_rectangles_rectangles_length(input.get()));
    return view;
}

// A live snapshot with one shared spotlight tile gives exactly one tally; the ASSERT stops the
// test before window("left") is used with none.
TEST(SurfaceWindows, TalliesAreUnmanagedTransparentToInputAndOurs) {
    ManualScheduler scheduler;
    StageModel model;
    DisplayTile tile;
    tile.id = "left";
    tile.number = 1;
    tile.isShared = true;
    tile.role = TileRole::spotlight;
    StageSnapshot snapshot;
    snapshot.air = AirState::live;
    snapshot.tiles = {tile};
    model.setDisplays({DisplayDescriptor{.id = "left", .cgDisplayID = 1, .frame = {0, 0, 1280, 800}}});
    model.setSnapshot(snapshot);

    EdgeTallyController tallies(model, scheduler);
    tallies.start();
    ASSERT_EQ(tallies.visibleTallyCount(), 1u);
    syncQt();
    const ServerView view = serverView(xcb_window_t(tallies.window("left")->winId()));
    EXPECT_TRUE(view.overrideRedirect);
    // WM_CLASS holds an instance and a class name, each NUL-terminated; the length argument keeps
    // the embedded NULs, at the first of which a plain literal would end.
    EXPECT_EQ(view.wmClass, std::string("zoriva\0zoriva\0", 14));
    EXPECT_EQ(view.inputRectangles, 0u);
}

// A window's place on the root and the region its bounding shape keeps, in root pixels.
struct ServerShape {
    QRect geometry;
    QRegion shape;
};

// Shape rectangles are relative to the window, so each is moved by the geometry's top-left into
// the root pixels the tests' points use.
ServerShape serverShape(xcb_window_t window) {
    xcb_connection_t* c = desk().connection();
    ServerShape server;
    const auto geometry =
        x11::reply(c, "GetGeometry", xcb_get_geometry(c, window), xcb_get_geometry_reply);
    EXPECT_TRUE(geometry) << geometry.error();
    if (geometry) server.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    const auto shape = x11::reply(c, "ShapeGetRectangles", xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING),
                                  xcb_shape_get_rectangles_reply);
    EXPECT_TRUE(shape) << shape.error();
    // Without a shape reply the region stays empty and every contains() check fails.
    if (!shape) return server;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++i) {
        server.shape += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height)
                            .translated(server.geometry.topLeft());
    }
    return server;
}

// The colour the screen shows at a root pixel.
QColor screenPixel(QPoint at) {
    xcb_connection_t* c = desk().connection();
    // One pixel of the root in Z-pixmap format with all planes; its bytes are read as blue, green,
    // red and an unused byte, and a reply under four bytes gives an invalid QColor.
    const auto image = x11::reply(
        c, "GetImage", xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, desk().root(), std::int16_t(at.x()),
                                     std::int16_t(at.y()), 1, 1, ~0u),
        xcb_get_image_reply);
    if (!image || xcb_get_image_data_length(image.get()) < 4) return {};
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    return QColor(bgrx[2], bgrx[1], bgrx[0]);
}

// Each channel may differ by at most 8: (200,10,10) is near (207,3,10) but not (209,10,10).
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// Qt places windows in logical pixels; the desk and the server count device
// pixels. Run also with QT_SCALE_FACTOR=2.
TEST(SurfaceWindows, ATallyCoversItsDisplaysTopEdgeInDevicePixels) {
    // With QT_SCALE_FACTOR set, Qt's ratio must equal it, so the checks below really run at that
    // scale.
    const double ratio = qGuiApp->devicePixelRatio();
    if (const char* factor = std::getenv("QT_SCALE_FACTOR")) {
        EXPECT_EQ(ratio, std::atof(factor));
    }
    ManualScheduler scheduler;
    StageModel model;
    DisplayTile tile;
    tile.id = "right";
    tile.number = 2;
    tile.colorIndex = 1;
    tile.isShared = true;
    tile.role = TileRole::spotlight;
    StageSnapshot snapshot;
    snapshot.air = AirState::live;
    snapshot.tiles = {tile};
    // The same rectangle main() gives the desk's second monitor.
    const QRect display(1280, 0, 1024, 768);  // the desk's second monitor
    model.setDisplays({DisplayDescriptor{.id = "right", .cgDisplayID = 2,
                                         .frame = {double(display.x()), 0, double(display.width()),
                                                   double(display.height())}}});
    model.setSnapshot(snapshot);

    EdgeTallyController tallies(model, scheduler);
    tallies.start();
    ASSERT_EQ(tallies.visibleTallyCount(), 1u);
    syncQt();
    const auto window = xcb_window_t(tallies.window("right")->winId());
    const ServerShape server = serverShape(window);
    // Logical to device pixels: at ratio 2, 22 becomes 44; at 1.5, lround gives 33.
    const auto device = [&](double logical) { return int(std::lround(logical * ratio)); };
    // Position and width come from the desk in device pixels already; only the logical height is
    // scaled.
    EXPECT_EQ(server.geometry, QRect(display.x(), 0, display.width(), device(22))) << "at ratio " << ratio;

    const int barBottom = device(EdgeTallyGeometry::barThickness);
    const int badgeLeft = display.x() + device(EdgeTallyGeometry::badgeLeft);
    // Both points are 10 pixels inside the display's right edge, one row inside the bar's bottom
    // and one row below it. The badge point sits mid-badge at logical y 20, so the shape must keep
    // the badge and bar, not the whole window rectangle.
    const QPoint farAlongTheBar(display.right() - 10, barBottom - 1);
    const QPoint belowTheBar(display.right() - 10, barBottom + 1);
    const QPoint inTheBadge(badgeLeft + device(EdgeTallyGeometry::badgeSize.width / 2), device(20));
    EXPECT_TRUE(server.shape.contains(farAlongTheBar));
    EXPECT_FALSE(server.shape.contains(belowTheBar));
    EXPECT_TRUE(server.shape.contains(inTheBadge));

    const QColor identity = ZRColor::toQColor(ZRPalette::identity(tile.colorIndex));
    // Drawing reaches the screen later than the shape, so the event loop runs until the pixel
    // turns the display's identity colour; the message shows the colour actually seen.
    EXPECT_TRUE(runEventLoopUntil([&] { return near(screenPixel(farAlongTheBar), identity); }))
        << screenPixel(farAlongTheBar).name().toStdString();
    // Checked once the bar is known drawn, so this pixel shows what lies under the tally's
    // cut-away area.
    EXPECT_FALSE(near(screenPixel(belowTheBar), identity));
}

// WM_HINTS' input field: whether the window manager may give the window the keyboard.
bool acceptsFocus(xcb_window_t window) {
    xcb_connection_t* c = desk().connection();
    // WM_HINTS has nine 32-bit fields: the flags word, then the input field.
    const auto hints = x11::reply(c, "GetProperty",
                                  xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
                                  xcb_get_property_reply);
    // Under 8 bytes, the flags and input fields are not both present.
    if (!hints || xcb_get_property_value_length(hints.get()) < 8) return true;  // no hint: the default is yes
    const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(hints.get()));
    // Flag bit 0 marks the input field as set; without it the default yes holds, with it the field
    // decides.
    return !(words[0] & 1u) || words[1] != 0;
}

// The HUD, unlike a tally, is left to the window manager, which places it and may give it the
// keyboard.
TEST(SurfaceWindows, TheHUDIsOursAndTakesTheKeyboardOnlyWhenAsked) {
    ManualScheduler scheduler;
    StageModel model;
    MemorySettingsStore settings;
    HUDController hud(model, settings, scheduler, {.reducesMotion = [] { return true; }});
    hud.show();
    syncQt();
    const ServerView view = serverView(xcb_window_t(hud.panel()->winId()));
    EXPECT_EQ(view.wmClass, std::string("zoriva\0zoriva\0", 14));
    EXPECT_FALSE(view.overrideRedirect);
    EXPECT_GE(view.inputRectangles, 1u);  // unlike a tally, the HUD takes clicks

    const auto window = xcb_window_t(hud.panel()->winId());
    // Shown, the HUD first declines the keyboard; focusForKeyboard then turns the hint on.
    EXPECT_FALSE(acceptsFocus(window));
    hud.focusForKeyboard();
    syncQt();
    EXPECT_TRUE(acceptsFocus(window));
    EXPECT_EQ(serverView(window).wmClass, std::string("zoriva\0zoriva\0", 14));  // the same window, still ours
}


TEST(SurfaceWindows, TheHUDLeavesAnUnpluggedMonitorForTheMainOnesBottomCentre) {
    ManualScheduler scheduler;
    StageModel model;
    MemorySettingsStore settings;
    // A saved place 100 pixels into the second monitor, which spans x 1280 to 2303.
    HUDPlacement::saveTopLeft(settings, {1280 + 100, 100});
    HUDController hud(model, settings, scheduler, {.reducesMotion = [] { return true; }});
    hud.show();
    syncQt();
    EXPECT_EQ(hud.panel()->pos(), QPoint(1380, 100));

    // Kept so the same monitor can be plugged back afterwards.
    const auto monitor = *desk().monitor(1);
    desk().unplug(1);
    const QSize size = hud.panel()->size();
    // Bottom centre of the 1280×800 primary monitor, 72 pixels above its bottom: a 400×60 panel
    // goes to (440, 668).
    const QPoint bottomCentre((1280 - size.width()) / 2, 800 - 72 - size.height());
    // The move follows the desk's monitor change through the event loop, so the test waits for it.
    EXPECT_TRUE(runEventLoopUntil([&] { return hud.panel()->pos() == bottomCentre; })) << hud.panel()->pos().x() << ","
                                                                               << hud.panel()->pos().y();
    // The presenter's place is kept for when the monitor comes back.
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), (Point{1380, 100}));

    desk().plug(1, monitor);
    // With the monitor back, the HUD returns to the place still held in the settings.
    EXPECT_TRUE(runEventLoopUntil([&] { return hud.panel()->pos() == QPoint(1380, 100); }));
}

}  // namespace
}  // namespace zoriva
