/*
 * Tests the zoriva executable as a separate process: `--diagnose`, with and without `--json`,
 * against headless X desks and one GNOME Wayland desk, plus the usage text for an unknown
 * argument. runZoriva builds a shell line from an environment prefix, the built binary and the
 * arguments, and reads either standard output or only standard error through popen. Each test
 * builds its desk, changes it where needed (an EDID, a DPI resource, a grabbed key, leftover
 * monitors), runs the binary and checks individual report fields. describeLogLocation is also
 * called directly with a table of standard error targets and the words expected for each.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/wait.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "Diagnosis.hpp"
#include "LogLocation.hpp"
#include "zoriva/host/RandrSetMonitor.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/wayland/testing/WaylandDesk.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

namespace zoriva {
namespace {

using ::testing::HasSubstr;
using x11::testing::HeadlessDesk;

struct Finished {
    // Stays -1 when the process did not exit normally, so a crash fails every status check.
    int status = -1;
    std::string output;  // standard output, or standard error when asked
};

// Runs the zoriva executable through the shell with `environment` in front.
Finished runZoriva(const std::string& environment, const std::string& arguments, bool errorsOnly = false) {
    // Redirection order matters: `2>&1` first points standard error at the pipe, then `>/dev/null`
    // discards standard output, so only errors are read. Otherwise standard error is discarded and
    // standard output is read.
    const std::string command = environment + " " + ZORIVA_BINARY + " " + arguments +
                                (errorsOnly ? " 2>&1 >/dev/null" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    Finished run;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, count);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(DiagnoseTest, ListsTheMonitorsOfATwoMonitorDeskAsJson) {
    HeadlessDesk desk({.monitors = {{.x = 0, .y = 0, .width = 1920, .height = 1080, .primary = true},
                                    {.x = 1920, .y = 0, .width = 2560, .height = 1440, .refreshHz = 144}}});
    // Only the second monitor gets an EDID, so the two ids come out differently: the first is
    // built from zeros and its connector name.
    desk.setEdid(1, x11::testing::makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 77, .name = "U2723QE"}));
    const Finished run = runZoriva("DISPLAY=" + desk.display(), "--diagnose --json");
    ASSERT_EQ(run.status, 0);
    const nlohmann::json report = nlohmann::json::parse(run.output);
    ASSERT_EQ(report["displays"].size(), 2u);
    EXPECT_EQ(report["displays"][0], nlohmann::json::parse(R"({
        "id": "edid-0000-0000-00000000@DUMMY0", "name": "DUMMY0",
        "frame": {"x": 0.0, "y": 0.0, "width": 1920.0, "height": 1080.0},
        "pixelSize": {"width": 1920, "height": 1080}, "scale": 1.0,
        "refreshHz": 60.0, "isMain": true, "isBuiltin": false})"));
    const nlohmann::json& second = report["displays"][1];
    // The product and serial appear in hexadecimal (77 is 0x4D), and the name comes from the EDID
    // rather than from the connector.
    EXPECT_EQ(second["id"], "edid-10AC-A0B1-0000004D");
    EXPECT_EQ(second["name"], "U2723QE");
    EXPECT_EQ(second["frame"]["x"], 1920.0);
    EXPECT_EQ(second["pixelSize"]["height"], 1440);
    EXPECT_NEAR(second["refreshHz"].get<double>(), 144, 1e-6);
    EXPECT_EQ(second["isMain"], false);
    EXPECT_TRUE(report["extensions"]["missing"].empty());
    EXPECT_EQ(report["capture"]["permission"], "granted");
    EXPECT_EQ(report["capture"]["reason"], "");
    EXPECT_EQ(report["display"], desk.display());
    // On X, displays come from RandR and there is no desktop section, so it is null.
    EXPECT_EQ(report["session"], nlohmann::json::parse(R"({"type": "x11", "waylandDisplay": "", "displays": "randr"})"));
    EXPECT_TRUE(report["desktop"].is_null());
}

TEST(DiagnoseTest, FramesAreInTheDesktopsPoints) {
    HeadlessDesk desk({.monitors = {{.width = 3840, .height = 2160, .primary = true}}});
    // The Xft.dpi resource is merged into the server's resources before zoriva runs, so the report
    // sees it.
    const std::string xrdb = "echo 'Xft.dpi: 192' | xrdb -nocpp -merge -display " + desk.display();
    ASSERT_EQ(std::system(xrdb.c_str()), 0);
    const Finished run = runZoriva("DISPLAY=" + desk.display(), "--diagnose --json");
    ASSERT_EQ(run.status, 0);
    const nlohmann::json display = nlohmann::json::parse(run.output)["displays"][0];
    // At the resulting scale of 2, a 3840×2160 pixel monitor gives a 1920×1080 frame in points.
    EXPECT_EQ(display["frame"], nlohmann::json::parse(R"({"x": 0.0, "y": 0.0, "width": 1920.0, "height": 1080.0})"));
    EXPECT_EQ(display["pixelSize"], nlohmann::json::parse(R"({"width": 3840, "height": 2160})"));
    EXPECT_EQ(display["scale"], 2.0);
}

// The compositor's context is made as the application would make it: on the
// X display, with every capability the compositor needs on these machines.
TEST(DiagnoseTest, ReportsTheOpenGLContextTheCompositorWouldDrawWith) {
    HeadlessDesk desk;
    const Finished json = runZoriva("MESA_SHADER_CACHE_DISABLE=true DISPLAY=" + desk.display(), "--diagnose --json");
    ASSERT_EQ(json.status, 0);
    const nlohmann::json opengl = nlohmann::json::parse(json.output)["opengl"];
    EXPECT_EQ(opengl["platform"], "x11");
    EXPECT_THAT(opengl["renderer"].get<std::string>(), HasSubstr("llvmpipe"));
    EXPECT_THAT(opengl["version"].get<std::string>(), HasSubstr("Core Profile"));
    EXPECT_EQ(opengl["capabilities"]["coreProfile"], true);
    EXPECT_EQ(opengl["capabilities"]["surfacelessContext"], true);
    EXPECT_EQ(opengl["capabilities"]["textureView"], true);
    // The version is folded into one number: 4.3 gives 43 and 4.5 gives 45, so anything below
    // OpenGL 4.3 fails.
    EXPECT_GE(opengl["capabilities"]["majorVersion"].get<int>() * 10 + opengl["capabilities"]["minorVersion"].get<int>(), 43);
    EXPECT_GE(opengl["capabilities"]["maxTextureSize"].get<int>(), 16384);
    // Empty strings rather than nulls mean there was nothing to report.
    EXPECT_EQ(opengl["shortfall"], "");
    EXPECT_EQ(opengl["error"], "");

    const Finished text = runZoriva("MESA_SHADER_CACHE_DISABLE=true DISPLAY=" + desk.display(), "--diagnose");
    EXPECT_THAT(text.output, ::testing::ContainsRegex("OpenGL: llvmpipe[^\n]*Core Profile[^\n]*, on x11\n"));
    EXPECT_THAT(text.output, HasSubstr("texture views yes"));
    EXPECT_THAT(text.output, HasSubstr("  Compositor: can run\n"));
}

// A driver held to OpenGL 3.3 gives no context: the section says why, and the
// rest of the report is still there.
TEST(DiagnoseTest, AContextThatCannotBeMadeIsReportedWithItsReason) {
    HeadlessDesk desk;
    const std::string environment = "MESA_GL_VERSION_OVERRIDE=3.3 DISPLAY=" + desk.display();
    const Finished json = runZoriva(environment, "--diagnose --json");
    ASSERT_EQ(json.status, 0);
    const nlohmann::json report = nlohmann::json::parse(json.output);
    EXPECT_EQ(report["displays"].size(), 1u);
    const nlohmann::json& opengl = report["opengl"];
    // With no context, the renderer and capabilities are null rather than missing, and the error
    // says why.
    EXPECT_TRUE(opengl["renderer"].is_null()) << opengl;
    EXPECT_TRUE(opengl["capabilities"].is_null()) << opengl;
    EXPECT_THAT(opengl["error"].get<std::string>(), HasSubstr("OpenGL")) << opengl;
    const Finished text = runZoriva(environment, "--diagnose");
    // The text report repeats the same error string after "unavailable: ".
    EXPECT_THAT(text.output, HasSubstr("OpenGL: unavailable: " + opengl["error"].get<std::string>() + "\n"));
}

TEST(DiagnoseTest, TextReportNamesEachDisplayInDeskOrder) {
    HeadlessDesk desk({.monitors = {{.x = 1280, .width = 1920, .height = 1080, .primary = true},
                                    {.x = 0, .width = 1280, .height = 1024}}});
    const Finished run = runZoriva("DISPLAY=" + desk.display(), "--diagnose");
    ASSERT_EQ(run.status, 0);
    // Desk order follows position, not creation or the primary flag: DUMMY1 at x 0 comes first
    // even though it was added second.
    EXPECT_THAT(run.output, HasSubstr("Displays (2, in desk order):\n"
                                      "  1. DUMMY1 [edid-0000-0000-00000000@DUMMY1]\n"
                                      "     frame 1280×1024 at (0, 0), 1280×1024 pixels, 60.00 Hz\n"
                                      "  2. DUMMY0 [edid-0000-0000-00000000@DUMMY0]\n"
                                      "     frame 1920×1080 at (1280, 0), 1920×1080 pixels, 60.00 Hz, main\n"));
    EXPECT_THAT(run.output, HasSubstr("X extensions missing: none\n"));
    EXPECT_THAT(run.output, HasSubstr("Capture: granted"));
}

TEST(DiagnoseTest, ReportsEachDefaultHotkeyAsRegisteredOrTaken) {
    HeadlessDesk desk;
    // Another client holds Ctrl+Alt+H (evdev key code 43).
    xcb_connection_t* other = desk.connection();
    // The grab must succeed, or the "taken" check below would test nothing.
    ASSERT_FALSE(x11::check(other, "GrabKey",
                            xcb_grab_key_checked(other, false, desk.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, 43,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    const Finished json = runZoriva("DISPLAY=" + desk.display(), "--diagnose --json");
    ASSERT_EQ(json.status, 0);
    const nlohmann::json hotkeys = nlohmann::json::parse(json.output)["hotkeys"];
    // Hotkeys are reported in a fixed order, so one index always names the same keys.
    ASSERT_EQ(hotkeys.size(), 41u);
    EXPECT_EQ(hotkeys[0], nlohmann::json::parse(
                              R"({"keys": "Ctrl+Alt+1", "title": "Spotlight display 1", "state": "registered"})"));
    EXPECT_EQ(hotkeys[35]["keys"], "Ctrl+Alt+H");
    // Only the key held by the other client is reported as taken.
    EXPECT_EQ(hotkeys[35]["state"], "taken");
    const Finished text = runZoriva("DISPLAY=" + desk.display(), "--diagnose");
    EXPECT_THAT(text.output, HasSubstr("Hotkeys (41):\n"));
    EXPECT_THAT(text.output, ::testing::ContainsRegex("Ctrl\\+Alt\\+P +Panic: blank everything +registered\n"));
}

// A monitor of ours that no host serves, as a killed host leaves behind.
void addStaleMonitor(const HeadlessDesk& desk, const std::string& name) {
    xcb_connection_t* c = desk.connection();
    const auto atom = x11::reply(c, "InternAtom", xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()),
                                 xcb_intern_atom_reply);
    ASSERT_TRUE(atom);
    xcb_randr_monitor_info_t info{};
    info.name = atom->atom;
    info.x = 1920;
    info.y = 1080;
    info.width = 640;
    info.height = 480;
    ASSERT_FALSE(x11::check(c, "RRSetMonitor", host::sendSetMonitor(c, desk.root(), info)));
}

TEST(DiagnoseTest, ReportsTheVirtualDisplayAndTheStaleMonitorsOfOurs) {
    HeadlessDesk desk;
    const Finished clean = runZoriva("DISPLAY=" + desk.display(), "--diagnose --json");
    ASSERT_EQ(clean.status, 0);
    // A desk with no leftover monitors reports an empty list, not a missing key.
    EXPECT_EQ(nlohmann::json::parse(clean.output)["virtualDisplay"],
              nlohmann::json::parse(R"({"available": true, "reason": "", "staleMonitors": []})"));

    addStaleMonitor(desk, "ZORIVA-5A52-5631-07800438");
    // A monitor with a name that is not ours is added to show that it is left out of the stale
    // list.
    addStaleMonitor(desk, "SOMEONE-ELSES");
    const Finished json = runZoriva("DISPLAY=" + desk.display(), "--diagnose --json");
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(nlohmann::json::parse(json.output)["virtualDisplay"]["staleMonitors"],
              nlohmann::json::parse(R"(["ZORIVA-5A52-5631-07800438"])"));
    const Finished text = runZoriva("DISPLAY=" + desk.display(), "--diagnose");
    EXPECT_THAT(text.output, HasSubstr("Virtual display: available\n"
                                       "  Stale virtual displays: ZORIVA-5A52-5631-07800438\n"));
}

// A GNOME Wayland session without Xwayland: the displays come from mutter,
// the desktop's offer is listed, and every key of the X11 report is there.
TEST(DiagnoseTest, UnderGnomeWaylandReportsTheSessionMuttersDisplaysAndWhatTheDesktopOffers) {
    wayland::testing::WaylandDesk desk({.monitors = {{.width = 1920, .height = 1080}, {.width = 1280, .height = 1024}}});
    // DISPLAY is removed so that only the Wayland desk's variables, appended below, describe the
    // session.
    std::string environment = "env -u DISPLAY";
    for (const std::string& variable : desk.environment()) environment += " " + variable;
    const Finished json = runZoriva(environment, "--diagnose --json");
    ASSERT_EQ(json.status, 0);
    const nlohmann::json report = nlohmann::json::parse(json.output);
    EXPECT_EQ(report["session"]["type"], "wayland");
    EXPECT_EQ(report["session"]["waylandDisplay"], desk.waylandDisplay());
    EXPECT_EQ(report["session"]["displays"], "displayConfig");
    ASSERT_EQ(report["displays"].size(), 2u);
    EXPECT_EQ(report["displays"][0], nlohmann::json::parse(R"({
        "id": "edid-0000-0000-00000000@Meta-0", "name": "MetaVendor",
        "frame": {"x": 0.0, "y": 0.0, "width": 1920.0, "height": 1080.0},
        "pixelSize": {"width": 1920, "height": 1080}, "scale": 1.0,
        "refreshHz": 60.0, "isMain": true, "isBuiltin": false})"));
    EXPECT_EQ(report["displays"][1]["frame"]["x"], 1920.0);
    EXPECT_EQ(report["desktop"], nlohmann::json::parse(R"({
        "portal": {"screenCast": 4, "sourceTypes": ["monitor", "window"],
                   "cursorModes": ["hidden", "embedded", "metadata"], "remoteDesktop": 1},
        "mutter": {"displayConfig": true, "screenCast": 4, "remoteDesktop": 1}})"));
    // With no X display the field is an empty string, and hotkeys come back as an empty array.
    EXPECT_EQ(report["display"], "");
    EXPECT_EQ(report["capture"]["permission"], "denied");
    EXPECT_THAT(report["capture"]["reason"].get<std::string>(), HasSubstr("Wayland session"));
    EXPECT_EQ(report["hotkeys"], nlohmann::json::array());
    EXPECT_EQ(report["virtualDisplay"]["available"], false);
    // These keys must be present even where their content says nothing is available.
    for (const char* key : {"extensions", "opengl", "log"}) EXPECT_TRUE(report.contains(key)) << key;

    const Finished text = runZoriva(environment, "--diagnose");
    EXPECT_THAT(text.output, HasSubstr("X display none\nSession: wayland (Wayland display " + desk.waylandDisplay() +
                                       "), displays from displayConfig\n"
                                       "  Portal: ScreenCast 4 (sources: monitor, window; cursor: hidden, embedded, "
                                       "metadata), RemoteDesktop 1\n"
                                       "  mutter: DisplayConfig yes, ScreenCast 4, RemoteDesktop 1\n"));
    EXPECT_THAT(text.output, HasSubstr("  1. MetaVendor [edid-0000-0000-00000000@Meta-0]\n"));
}

TEST(DiagnoseTest, WithoutAnXDisplayItSaysSoInOneLineAndExits2) {
    for (const char* environment : {"env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE",
                                    "env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY=:4093"}) {
        SCOPED_TRACE(environment);
        const Finished run = runZoriva(environment, "--diagnose --json", true);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.output, HasSubstr("zoriva: "));
        // Exactly one line on standard error, the one that starts with "zoriva: ".
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

TEST(DiagnoseTest, NamesWhereTheLogGoesInWords) {
    const struct {
        std::optional<std::string> target;
        std::string words;
    } cases[] = {
        {std::nullopt, "standard error: no Zoriva is running"},
        {"/home/ana/.xsession-errors", "standard error: /home/ana/.xsession-errors"},
        {"socket:[81723]", "standard error: the session's journal (journalctl --user)"},
        {"pipe:[4411]", "standard error: a pipe to the program that started Zoriva"},
        {"/dev/pts/3", "standard error: the terminal /dev/pts/3"},
        {"/dev/null", "standard error: nowhere (/dev/null)"},
    };
    for (const auto& [target, words] : cases) EXPECT_EQ(describeLogLocation(target), words) << target.value_or("none");
}

TEST(DiagnoseTest, UnknownArgumentsGetTheUsage) {
    // DISPLAY is removed to show that an unknown argument gets the usage text without any display
    // being needed.
    const Finished run = runZoriva("env -u DISPLAY", "--diagnoze", true);
    // 64 is the usage status main returns for any command line it does not accept.
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.output,
              "usage: zoriva --diagnose [--json]\n"
              "       zoriva --intent TOKEN [TOKEN...]\n");
}

}  // namespace
}  // namespace zoriva
