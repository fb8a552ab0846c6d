// The desktop's scale read from a real X server as desktops publish it, and
// carried into the published topology.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "XSettingsBytes.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/topology/DisplayProbe.hpp"
#include "zoriva/topology/RandrNotifications.hpp"
#include "zoriva/topology/TopologyService.hpp"
#include "zoriva/topology/X11DesktopScale.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using testing::xsettingsBytes;
using x11::testing::HeadlessDesk;

// Members initialise in declaration order, so `connection` comes before the router and the router
// before `notifications`. `other` acts for outside clients, such as xrdb and a settings daemon, on
// a connection apart from the one the service reads through.
class X11DesktopScaleTest : public ::testing::Test {
protected:
    xcb_atom_t atom(const char* name) {
        // only_if_exists is 0, so the atom is created when missing. A failed reply gives
        // XCB_ATOM_NONE.
        const auto reply = x11::reply(other, "InternAtom", xcb_intern_atom(other, 0, std::uint16_t(std::strlen(name)), name),
                                      xcb_intern_atom_reply);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // What xrdb does.
    void setResources(const std::string& text) {
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, desk.root(), atom("RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                            std::uint32_t(text.size()), text.data());
        desk.sync();
    }

    // What a settings daemon does: a window holding the settings, owning the
    // screen's selection, announced to every client on the root window.
    void startSettingsDaemon(const std::vector<testing::XSetting>& settings) {
        daemon = xcb_generate_id(other);
        // The daemon window is input-only, 1 by 1, off screen at -10, -10.
        xcb_create_window(other, XCB_COPY_FROM_PARENT, daemon, desk.root(), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The settings are written before the selection is taken, so a client that reacts to the
        // MANAGER message already finds the property. The message carries a timestamp, the
        // selection atom and the owner window.
        publish(settings);
        const xcb_atom_t selection = atom("_XSETTINGS_S0");
        xcb_set_selection_owner(other, daemon, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = desk.root();
        message.type = atom("MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = selection;
        message.data.data32[2] = daemon;
        xcb_send_event(other, 0, desk.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
        desk.sync();
    }

    void publish(const std::vector<testing::XSetting>& settings) {
        // Written little-endian.
        const auto bytes = xsettingsBytes(settings, false);
        const xcb_atom_t property = atom("_XSETTINGS_SETTINGS");
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, daemon, property, property, 8, std::uint32_t(bytes.size()),
                            bytes.data());
        desk.sync();
    }

    // The desk's changes have arrived, and the refresh they scheduled has run.
    const std::vector<DisplayDescriptor>& settled() {
        (void)connection->sync();
        router.dispatchPending();
        scheduler.advance(TopologyService::debounce);
        return service->displays();
    }

    // Two monitors: a primary 1920 by 1080 at x 0, and a 1280 by 1024 at x 1920.
    HeadlessDesk desk{{.monitors = {{.width = 1920, .height = 1080, .primary = true},
                                    {.x = 1920, .width = 1280, .height = 1024}}}};
    xcb_connection_t* other = desk.connection();
    xcb_window_t daemon = XCB_WINDOW_NONE;
    std::unique_ptr<x11::X11Connection> connection = x11::X11Connection::open(desk.display()).connection;
    ManualScheduler scheduler{10};
    x11::EventRouter router{*connection};
    RandrNotifications notifications{*connection, router, scheduler};
    std::unique_ptr<X11DesktopScale> scale;
    std::unique_ptr<DisplayProbe> probe;
    std::shared_ptr<TopologyService> service;

    void start() {
        // The scale must exist before the probe, whose pixel-per-point callback reads it. onChange
        // turns a scale change into a notice, so the service rereads.
        scale = std::make_unique<X11DesktopScale>(*connection, router);
        scale->onChange = [this] { notifications.desktopScaleChanged(); };
        probe = std::make_unique<DisplayProbe>(*connection, [this] { return scale->pixelsPerPoint(); });
        service = TopologyService::make(scheduler, notifications,
                                        [this](const std::set<std::uint32_t>& ids) { return probe->readDisplays(ids); });
        service->start();
    }
};

TEST_F(X11DesktopScaleTest, TheResourcesDpiMakesPointsLargerThanPixels) {
    // Xft.dpi 192 over 96 gives 2 pixels per point. Frames are in points: 1920 by 1080 becomes 960
    // by 540, and the second display starts at 1920 / 2 = 960 with size 640 by 512. pixelSize
    // keeps the device pixels.
    setResources("Xcursor.size:\t48\nXft.dpi:\t192\n");
    start();
    const auto& displays = service->displays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].frame, (Rect{0, 0, 960, 540}));
    EXPECT_EQ(displays[0].pixelSize, (PixelSize{1920, 1080}));
    EXPECT_DOUBLE_EQ(displays[0].scale, 2);
    EXPECT_EQ(displays[1].frame, (Rect{960, 0, 640, 512}));
    EXPECT_DOUBLE_EQ(displays[1].scale, 2);
}

TEST_F(X11DesktopScaleTest, FollowsTheSettingsDaemonAndTheResources) {
    start();
    EXPECT_DOUBLE_EQ(service->displays()[0].scale, 1);

    // XSETTINGS stores Xft/DPI times 1024, so 144 * 1024 means 144 dpi, a scale of 1.5. The first
    // display becomes 1920 / 1.5 by 1080 / 1.5, which is 1280 by 720.
    startSettingsDaemon({{"Net/ThemeName", std::string("Adwaita")}, {"Xft/DPI", 144 * 1024}});
    EXPECT_EQ(settled()[0].frame, (Rect{0, 0, 1280, 720}));
    EXPECT_DOUBLE_EQ(service->displays()[0].scale, 1.5);

    // 96 dpi on its own would give 1, so the scale of 2 follows the window scaling factor.
    publish({{"Xft/DPI", 96 * 1024}, {"Gdk/WindowScalingFactor", 2}});
    EXPECT_DOUBLE_EQ(settled()[0].scale, 2);

    // Without a daemon the resources speak again.
    setResources("Xft.dpi:\t120\n");
    // Once the daemon's window is gone, the resources' 120 dpi gives 1.25. The second display
    // moves to 1920 / 1.25 = 1536, with size 1024 by 819.2.
    xcb_destroy_window(other, daemon);
    desk.sync();
    EXPECT_DOUBLE_EQ(settled()[0].scale, 1.25);
    EXPECT_EQ(service->displays()[1].frame, (Rect{1536, 0, 1024, 819.2}));

    setResources("Xft.dpi:\t96\n");
    EXPECT_EQ(settled()[0].frame, (Rect{0, 0, 1920, 1080}));
}

TEST_F(X11DesktopScaleTest, AnUnreadableSettingsPropertyCountsAsAbsent) {
    setResources("Xft.dpi:\t192\n");
    startSettingsDaemon({{"Xft/DPI", 144 * 1024}});
    const std::uint8_t garbage[] = {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};  // five settings promised, none there
    const xcb_atom_t property = atom("_XSETTINGS_SETTINGS");
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, daemon, property, property, 8, sizeof garbage, garbage);
    desk.sync();
    start();
    // The daemon's settings cannot be parsed, so the scale follows the resources' 192 dpi, giving
    // 2 rather than 144 dpi's 1.5.
    EXPECT_DOUBLE_EQ(service->displays()[0].scale, 2);
}

}  // namespace
}  // namespace zoriva
