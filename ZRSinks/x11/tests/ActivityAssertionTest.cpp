// Assertions against a real X server's screen saver, and against a stand-in
// for logind on a private bus. Elsewhere the fixture points the system bus at
// a missing socket, so no test reaches the machine's own logind.
#include <gtest/gtest.h>

#include <xcb/screensaver.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>

#include "ScopedVariable.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/sinks/ActivityAssertion.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/AwaitEvents.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using x11::testing::HeadlessDesk;

using testing::ScopedVariable;

class ActivityAssertionTest : public ::testing::Test {
protected:
    // The saver would start after one idle second.
    void SetUp() override {
        xcb_set_screen_saver(desk.connection(), 1, 0, XCB_BLANKING_NOT_PREFERRED, XCB_EXPOSURES_DEFAULT);
        desk.movePointer(10, 10);  // counts as input: the idle second starts now
        xcb_screensaver_select_input(m_watcher.get(), desk.root(), XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
        m_saverNotify = xcb_get_extension_data(m_watcher.get(), &xcb_screensaver_id)->first_event +
                        XCB_SCREENSAVER_NOTIFY;
    }

    bool saverIsOn() {
        xcb_connection_t* c = desk.connection();
        const auto info = x11::reply(c, "ScreenSaverQueryInfo", xcb_screensaver_query_info(c, desk.root()),
                                     xcb_screensaver_query_info_reply);
        return info && info->state == XCB_SCREENSAVER_STATE_ON;
    }

    // Waits up to `limit` for the server to say the saver came on; true once it did.
    bool saverStartsWithin(std::chrono::milliseconds limit) {
        bool cameOn = false;
        const auto notice = [&](const xcb_generic_event_t& event) {
            const auto& notify = reinterpret_cast<const xcb_screensaver_notify_event_t&>(event);
            if ((event.response_type & 0x7f) == m_saverNotify && notify.state == XCB_SCREENSAVER_STATE_ON) {
                cameOn = true;
            }
        };
        return x11::testing::awaitEvents(m_watcher.get(), [&] { return cameOn || saverIsOn(); }, limit, notice);
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    HeadlessDesk desk;
    ScopedVariable display{"DISPLAY", desk.display()};
    ScopedVariable noSystemBus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zoriva-test-bus"};
    // The saver's notices come on a connection of their own.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_watcher{
        xcb_connect(desk.display().c_str(), nullptr), &xcb_disconnect};
    std::uint8_t m_saverNotify = 0;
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

// A private message bus: dbus-daemon with the session configuration, which
// lets any client own any name. Ends with the object or the test process.
class PrivateBus {
public:
    PrivateBus() {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        m_daemon = fork();
        if (m_daemon == 0) {
            // Dies with the test and keeps off its output, which a death test reads to the end.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
            dup2(ends[1], 3);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        char buffer[512] = {};
        const ssize_t count = read(ends[0], buffer, sizeof buffer - 1);
        close(ends[0]);
        if (count > 0) address = std::string(buffer, std::size_t(count - 1));  // without its newline
    }
    ~PrivateBus() {
        if (m_daemon <= 0) return;
        kill(m_daemon, SIGTERM);
        waitpid(m_daemon, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    std::string address;

private:
    pid_t m_daemon = -1;
};

// Grants idle locks as logind does: the write end of a pipe whose read end it
// keeps, so it sees the lock go when every copy of the write end is closed.
class FakeLogind final : public QDBusVirtualObject {
public:
    FakeLogind() {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) == 0) {
            m_lockEnd = ends[0];
            m_granted = ends[1];
        }
    }
    ~FakeLogind() override {
        close(m_lockEnd);
        if (m_granted >= 0) close(m_granted);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.login1.Manager" || message.member() != "Inhibit") return false;
        for (const QVariant& argument : message.arguments()) arguments.push_back(argument.toString().toStdString());
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(m_granted))));
        close(std::exchange(m_granted, -1));
        return true;
    }

    // True while a granted lock is still held somewhere.
    bool isLockHeld() const { return !isReleasedWithin(std::chrono::milliseconds(0)); }
    // Waits up to `limit` for every copy of the granted lock to close.
    bool isReleasedWithin(std::chrono::milliseconds limit) const {
        pollfd lock{m_lockEnd, POLLIN, 0};
        return m_granted >= 0 || poll(&lock, 1, int(limit.count())) != 0;
    }

    std::vector<std::string> arguments;

private:
    int m_lockEnd = -1;
    int m_granted = -1;
};

// The private bus stands in for the system bus, with the stand-in logind
// answering from a thread of its own while the assertion waits on this one.
bool holdsAnIdleLockFromTheStandIn() {
    const PrivateBus bus;
    if (bus.address.empty()) {
        std::cerr << "dbus-daemon gave no bus address\n";
        return false;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.c_str(), 1);
    QDBusConnection logindBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "logind");
    QThread logindThread;
    FakeLogind logind;
    logind.moveToThread(&logindThread);
    logindThread.start();
    const bool registered = logindBus.registerService("org.freedesktop.login1") &&
                            logindBus.registerVirtualObject("/org/freedesktop/login1", &logind);

    // The system bus connection and the stand-in's thread are up before the
    // assertion's call, whose bound of a quarter second is then logind's alone.
    QDBusConnection::systemBus().call(QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                                     "org.freedesktop.DBus.Peer", "Ping"),
                                      QDBus::Block, 10000);
    ActivityAssertion display("sinks.display");
    display.begin("showing the Stage on a virtual display");
    const bool inhibited = ActivityAssertion::isIdleInhibited() && logind.isLockHeld();
    const std::vector<std::string> expected{"idle", "Zoriva", "showing the Stage on a virtual display", "block"};
    const bool asked = logind.arguments == expected;
    display.end();
    const bool released = logind.isReleasedWithin(5s) && !ActivityAssertion::isIdleInhibited();
    std::cerr << "registered " << registered << ", inhibited " << inhibited << ", asked " << asked << ", released "
              << released << "\n";
    logindThread.quit();
    logindThread.wait();
    return registered && inhibited && asked && released;
}

// In a fresh process, whose system bus Qt has not connected yet.
[[noreturn]] void holdAnIdleLockFromTheStandInAndExit() { std::exit(holdsAnIdleLockFromTheStandIn() ? 0 : 1); }

TEST_F(ActivityAssertionTest, HoldsALogindIdleLockWhileHeld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(holdAnIdleLockFromTheStandInAndExit(), ::testing::ExitedWithCode(0), "");
}

// Said once per process, so checked in a fresh one: the threadsafe style runs
// the test again in a new process of this program.
TEST_F(ActivityAssertionTest, SaysOncePerProcessWhatItCannotHoldOff) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(beginWithoutBusOrDisplayAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zoriva
