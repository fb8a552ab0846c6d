// Assertions against a real X server's screen saver. The machines that run
// these tests have no system bus, so logind is checked absent; the fixture
// points the system bus at a missing socket so that holds anywhere.
#include <gtest/gtest.h>

#include <xcb/screensaver.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/sinks/ActivityAssertion.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using x11::testing::HeadlessDesk;

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class ActivityAssertionTest : public ::testing::Test {
protected:
    // The saver would start after one idle second.
    void SetUp() override {
        xcb_set_screen_saver(desk.connection(), 1, 0, XCB_BLANKING_NOT_PREFERRED, XCB_EXPOSURES_DEFAULT);
        desk.movePointer(10, 10);  // counts as input: the idle second starts now
    }

    bool saverIsOn() {
        xcb_connection_t* c = desk.connection();
        const auto info = x11::reply(c, "ScreenSaverQueryInfo", xcb_screensaver_query_info(c, desk.root()),
                                     xcb_screensaver_query_info_reply);
        return info && info->state == XCB_SCREENSAVER_STATE_ON;
    }

    // Polls the server's state for up to `limit`; true once the saver is on.
    bool saverStartsWithin(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (saverIsOn()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return saverIsOn();
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    HeadlessDesk desk;
    ScopedVariable display{"DISPLAY", desk.display()};
    ScopedVariable noSystemBus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zoriva-test-bus"};
};

TEST_F(ActivityAssertionTest, HoldsOneTokenUntilEnded) {
    ActivityAssertion assertion("sinks.window");
    assertion.begin("Zoriva is showing the Stage window to a meeting app");
    assertion.begin("another reason");
    EXPECT_EQ(assertion.token(), "Zoriva is showing the Stage window to a meeting app");
    assertion.end();
    EXPECT_FALSE(assertion.isHeld());
    assertion.begin("another reason");
    EXPECT_EQ(assertion.token(), "another reason");
}

// Waiting past the saver's timeout is the only way to see that it did not start.
TEST_F(ActivityAssertionTest, ScreenSaverStaysOffUntilTheLastAssertionEnds) {
    ActivityAssertion display("sinks.display");
    ActivityAssertion window("sinks.window");
    display.begin("showing the Stage on a virtual display");
    window.begin("showing the Stage window");
    EXPECT_TRUE(ActivityAssertion::isScreenSaverSuspended());
    EXPECT_FALSE(saverStartsWithin(1500ms));

    display.end();
    EXPECT_TRUE(ActivityAssertion::isScreenSaverSuspended());
    EXPECT_FALSE(saverStartsWithin(500ms));

    window.end();
    EXPECT_FALSE(ActivityAssertion::isScreenSaverSuspended());
    EXPECT_TRUE(saverStartsWithin(5000ms));
}

TEST_F(ActivityAssertionTest, ReleasedWhenTheAssertionGoes) {
    {
        ActivityAssertion display("sinks.display");
        display.begin("showing the Stage on a virtual display");
        EXPECT_FALSE(ActivityAssertion::isIdleInhibited());  // no bus here
    }
    EXPECT_FALSE(ActivityAssertion::isScreenSaverSuspended());
    EXPECT_TRUE(saverStartsWithin(5000ms));
}

// Begins assertions in a fresh process, twice, with no display the second
// time; exits 0 when each missing facility was said exactly once.
[[noreturn]] void beginWithoutBusOrDisplayAndExit() {
    const LogRecorder log;
    ActivityAssertion window("sinks.window");
    window.begin("showing the Stage window");
    const bool suspended = ActivityAssertion::isScreenSaverSuspended();
    window.end();
    unsetenv("DISPLAY");
    ActivityAssertion display("sinks.display");
    display.begin("showing the Stage on a virtual display");
    display.end();
    display.begin("showing it again");
    const auto lines = log.lines();
    for (const LogLine& line : lines) std::cerr << line << "\n";
    const bool saidBusOnce =
        lines.size() == 2 && lines[0].category == "sinks.window" &&
        lines[0].text.starts_with("Idle is not inhibited through logind while showing the Stage window: ");
    const bool saidDisplayOnce =
        lines.size() == 2 && lines[1].category == "sinks.display" &&
        lines[1].text.starts_with("The screen saver is not held off while showing the Stage on a virtual display: ");
    std::exit(suspended && saidBusOnce && saidDisplayOnce && !ActivityAssertion::isIdleInhibited() ? 0 : 1);
}

// Said once per process, so checked in a fresh one: the threadsafe style runs
// the test again in a new process of this program.
TEST_F(ActivityAssertionTest, SaysOncePerProcessWhatItCannotHoldOff) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(beginWithoutBusOrDisplayAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zoriva
