/*
 * Tests the headless desk against what the X server itself reports: monitor layout through RandR
 * GetMonitors, screen size from the root geometry, pixels through GetImage, window properties,
 * pointer state and window parents. The helpers monitors, screenSize and pixel all read through
 * the desk's own connection. Each test builds its own desk, and the last test checks that servers,
 * sockets and directories are gone once desks are destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <cstring>

#include <xcb/randr.h>

#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

namespace zoriva::x11::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What RandR reports for one lit output (the primary first, then in output order), read independently of the desk's own bookkeeping.
struct Shown {
    std::int32_t x, y;
    std::uint32_t width, height;
    bool primary;
    // Defaulted equality lets the matchers compare whole lists, and PrintTo below shows a failure
    // as WxH+X+Y.
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.width << "x" << shown.height << "+" << shown.x << "+" << shown.y << (shown.primary ? " primary" : "");
}

std::vector<Shown> monitors(HeadlessDesk& desk) {
    xcb_connection_t* c = desk.connection();
    // Asks for active monitors only (get_active 1), in the order the server lists them; a failed
    // reply marks the test failed.
    const auto answer = reply(c, "RRGetMonitors", xcb_randr_get_monitors(c, desk.root(), 1), xcb_randr_get_monitors_reply);
    EXPECT_TRUE(answer);
    std::vector<Shown> shown;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(answer.get()); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        shown.push_back({it.data->x, it.data->y, it.data->width, it.data->height, it.data->primary != 0});
    }
    return shown;
}

struct ScreenSize {
    int width, height;
    bool operator==(const ScreenSize&) const = default;
};

ScreenSize screenSize(HeadlessDesk& desk) {
    xcb_connection_t* c = desk.connection();
    const auto geometry = reply(c, "GetGeometry", xcb_get_geometry(c, desk.root()), xcb_get_geometry_reply);
    return {geometry->width, geometry->height};
}

std::uint32_t pixel(HeadlessDesk& desk, std::int16_t x, std::int16_t y) {
    xcb_connection_t* c = desk.connection();
    // Reads one pixel as a 1x1 Z-pixmap image with all planes. The first four bytes hold it, and
    // the top byte is masked off to leave the 24 colour bits.
    const auto image = reply(c, "GetImage",
                             xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, desk.root(), x, y, 1, 1, ~0u),
                             xcb_get_image_reply);
    EXPECT_TRUE(image);
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_image_data(image.get()), 4);
    return value & 0xFFFFFF;
}

TEST(HeadlessDeskTest, StartsWithTheGivenMonitorsAndFitsTheScreenToThem) {
    HeadlessDesk desk({.monitors = {{.width = 1920, .height = 1080, .primary = true},
                                    {.x = 1920, .y = 200, .width = 1280, .height = 1024}}});
    EXPECT_THAT(monitors(desk), ElementsAre(Shown{0, 0, 1920, 1080, true}, Shown{1920, 200, 1280, 1024, false}));
    // The screen is the bounding box of the monitors: 1920 + 1280 = 3200 wide and 200 + 1024 =
    // 1224 high.
    EXPECT_EQ(screenSize(desk), (ScreenSize{3200, 1224}));
}

TEST(HeadlessDeskTest, PlugsMovesResizesTurnsMirrorsAndUnplugsMonitors) {
    HeadlessDesk desk({.monitors = {{.width = 1024, .height = 768, .primary = true}}});
    struct Step {
        const char* what;
        std::function<void(HeadlessDesk&)> act;
        std::vector<Shown> expected;
    };
    // Each step acts on the same desk and gives the full monitor list expected after it. The
    // primary is listed first, so after setPrimary(3) that output leads.
    const Step steps[] = {
        {"plug", [](HeadlessDesk& d) { d.plug(3, {.x = 1024, .width = 800, .height = 600}); },
         {{0, 0, 1024, 768, true}, {1024, 0, 800, 600, false}}},
        {"move", [](HeadlessDesk& d) { d.move(3, 1024, 168); }, {{0, 0, 1024, 768, true}, {1024, 168, 800, 600, false}}},
        {"resize", [](HeadlessDesk& d) { d.resize(3, 1280, 720, 75); },
         {{0, 0, 1024, 768, true}, {1024, 168, 1280, 720, false}}},
        {"rotate", [](HeadlessDesk& d) { d.rotate(3); }, {{0, 0, 1024, 768, true}, {1024, 168, 720, 1280, false}}},
        {"primary", [](HeadlessDesk& d) { d.setPrimary(3); }, {{1024, 168, 720, 1280, true}, {0, 0, 1024, 768, false}}},
        {"mirror", [](HeadlessDesk& d) { d.mirror(0, 3); }, {{1024, 168, 720, 1280, true}, {1024, 168, 720, 1280, false}}},
        {"unplug", [](HeadlessDesk& d) { d.unplug(0); }, {{1024, 168, 720, 1280, true}}},
    };
    for (const Step& step : steps) {
        // Names the step in any failure inside this iteration.
        SCOPED_TRACE(step.what);
        step.act(desk);
        EXPECT_THAT(monitors(desk), ElementsAreArray(step.expected));
    }
    // Only output 3 remains, at 1024,168 and 720x1280 after the rotation, so the screen is 1024 +
    // 720 = 1744 by 168 + 1280 = 1448.
    EXPECT_EQ(screenSize(desk), (ScreenSize{1744, 1448}));
    EXPECT_THROW(desk.move(0, 10, 10), std::runtime_error);  // not plugged any more
}

TEST(HeadlessDeskTest, SetsTheEdidPropertyIntact) {
    HeadlessDesk desk;
    const std::vector<std::uint8_t> edid = makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 77, .name = "Studio"});
    desk.setEdid(0, edid);
    xcb_connection_t* c = desk.connection();
    // only_if_exists 0 creates the atom if needed; 4 is the length of "EDID".
    const auto atom = reply(c, "InternAtom", xcb_intern_atom(c, 0, 4, "EDID"), xcb_intern_atom_reply);
    // Reads up to 64 32-bit units, which is 256 bytes and enough for the 128-byte block, of any
    // property type.
    const auto property = reply(c, "RRGetOutputProperty",
                                xcb_randr_get_output_property(c, desk.output(0), atom->atom, XCB_ATOM_ANY, 0, 64, 0, 0),
                                xcb_randr_get_output_property_reply);
    ASSERT_TRUE(property);
    const std::uint8_t* data = xcb_randr_get_output_property_data(property.get());
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + xcb_randr_get_output_property_data_length(property.get())), edid);
}

TEST(TestEdidTest, BuildsABlockWithTheFieldsWhereEdidKeepsThem) {
    const auto edid = makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 0x01020304, .name = "Studio"});
    ASSERT_EQ(edid.size(), 128u);
    EXPECT_EQ(packedManufacturer("DEL"), 0x10AC);  // the PNP id Dell's monitors report
    EXPECT_EQ(edid[8], 0x10);
    EXPECT_EQ(edid[9], 0xAC);
    // Product 0xA0B1 and serial 0x01020304 are both stored low byte first, so byte 10 is 0xB1,
    // byte 12 is 0x04 and byte 15 is 0x01.
    EXPECT_EQ(edid[10], 0xB1);
    EXPECT_EQ(edid[11], 0xA0);
    EXPECT_EQ(edid[12], 0x04);
    EXPECT_EQ(edid[15], 0x01);
    // The checksum byte makes the sum of all 128 bytes a multiple of 256.
    int sum = 0;
    for (const std::uint8_t byte : edid) sum += byte;
    EXPECT_EQ(sum % 256, 0);
}

TEST(HeadlessDeskTest, OpensWindowsWithColoursPatternsAndIdentity) {
    HeadlessDesk desk;
    const xcb_window_t solid = desk.openWindow({.x = 10, .y = 20, .width = 50, .height = 40, .colour = 0x3366CC,
                                                .wmClass = "presenter", .pid = 4242, .overrideRedirect = true});
    const Pattern checks = Pattern::checkerboard(8, 0xFF0000, 0x00FF00);
    desk.openWindow({.x = 100, .y = 100, .width = 64, .height = 64, .pattern = checks, .overrideRedirect = true});

    // The 50x40 window at 10,20 covers x 10..59 and y 20..59, so 59,59 is its last pixel and 60,60
    // lies outside it.
    EXPECT_EQ(pixel(desk, 10, 20), 0x3366CCu);
    EXPECT_EQ(pixel(desk, 59, 59), 0x3366CCu);
    EXPECT_NE(pixel(desk, 60, 60), 0x3366CCu);
    // The points sit on both sides of the 8-pixel cell borders; 8,0 starts a new cell and so takes
    // the second colour.
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 7}, {8, 0}, {0, 8}, {9, 9}, {23, 40}}) {
        EXPECT_EQ(pixel(desk, static_cast<std::int16_t>(100 + x), static_cast<std::int16_t>(100 + y)), checks.at(x, y))
            << x << "," << y;
    }
    EXPECT_EQ(checks.at(8, 0), 0x00FF00u);

    xcb_connection_t* c = desk.connection();
    const auto wmClass = reply(c, "GetProperty",
                               xcb_get_property(c, 0, solid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                               xcb_get_property_reply);
    const char* text = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
    // WM_CLASS holds an instance and a class, each NUL-terminated. Both are the given name, which
    // makes 20 bytes in all.
    EXPECT_EQ(std::string(text, xcb_get_property_value_length(wmClass.get())), std::string("presenter\0presenter\0", 20));

    desk.closeWindow(solid);
    // Once the window is closed, its former corner no longer shows its colour.
    EXPECT_NE(pixel(desk, 10, 20), 0x3366CCu);
}

TEST(HeadlessDeskTest, MovesThePointerThroughXTest) {
    // The second monitor starts at x 1920, and the pointer is sent to a root point past that edge;
    // QueryPointer must report exactly that point.
    HeadlessDesk desk({.monitors = {{.primary = true}, {.x = 1920}}});
    desk.movePointer(2500, 300);
    xcb_connection_t* c = desk.connection();
    const auto pointer = reply(c, "QueryPointer", xcb_query_pointer(c, desk.root()), xcb_query_pointer_reply);
    EXPECT_EQ(pointer->root_x, 2500);
    EXPECT_EQ(pointer->root_y, 300);
    desk.pressButton(1);
    const auto held = reply(c, "QueryPointer", xcb_query_pointer(c, desk.root()), xcb_query_pointer_reply);
    // After a press through XTest, button 1 shows in the pointer's mask, and the release
    // afterwards lets go of it.
    EXPECT_TRUE(held->mask & XCB_BUTTON_MASK_1);
    desk.releaseButton(1);
}

TEST(HeadlessDeskTest, AWindowManagerReparentsClientWindows) {
    HeadlessDesk desk({.windowManager = true});
    const xcb_window_t window = desk.openWindow({.x = 300, .y = 300, .width = 100, .height = 100, .wmClass = "managed"});
    xcb_connection_t* c = desk.connection();
    const auto tree = reply(c, "QueryTree", xcb_query_tree(c, window), xcb_query_tree_reply);
    ASSERT_TRUE(tree);
    // A parent other than the root shows that the window manager reparented the window.
    EXPECT_NE(tree->parent, desk.root());
}

TEST(HeadlessDeskTest, SeveralDesksRunSideBySideAndLeaveNothingBehind) {
    std::string firstDisplay;
    std::vector<std::string> directories;
    {
        HeadlessDesk first;
        HeadlessDesk second({.monitors = {{.width = 800, .height = 600}}, .windowManager = true});
        firstDisplay = first.display();
        directories = {first.directory(), second.directory()};
        EXPECT_TRUE(std::filesystem::exists(first.directory() + "/xorg.log"));
        EXPECT_NE(first.display(), second.display());
        // This monitor is not marked primary, so RandR reports it as not primary.
        EXPECT_THAT(monitors(second), ElementsAre(Shown{0, 0, 800, 600, false}));
        // The display name is ":N", so substr(1) gives the N in the server's local socket name.
        EXPECT_TRUE(std::filesystem::exists("/tmp/.X11-unix/X" + firstDisplay.substr(1)));
    }
    int status = 0;
    // With every child reaped, waitpid on any child fails with ECHILD instead of returning 0 or a
    // pid.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child is left to reap";
    EXPECT_EQ(errno, ECHILD);
    // Both the socket and every desk's directory must be gone once the desks are destroyed.
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X" + firstDisplay.substr(1)));
    for (const std::string& directory : directories) EXPECT_FALSE(std::filesystem::exists(directory)) << directory;
}

}  // namespace
}  // namespace zoriva::x11::testing
