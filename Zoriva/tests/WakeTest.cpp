// The login manager's wake reaches the displays: logind's PrepareForSleep
// signal, heard on a real (private) bus, and a wake handed to the topology
// services observing through the session's notices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <thread>

#include "SleepWatch.hpp"
#include "WakeNotifications.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/topology/TopologyService.hpp"
#include "zoriva/topology/testing/QuietNotifications.hpp"

namespace zoriva {
namespace {

using testing::QuietNotifications;

TEST(WakeNotificationsTest, AWakeReadsTheDisplaysAgainAndOnceMoreWhenTheySettle) {
    ManualScheduler mainLoop;
    QuietNotifications platform;
    WakeNotifications notifications(platform);
    int reads = 0;
    const auto topology = TopologyService::make(mainLoop, notifications, [&](const std::set<std::uint32_t>&) {
        ++reads;
        return std::vector<DisplayDescriptor>{};
    });
    topology->start();
    EXPECT_EQ(platform.observed.size(), 1u);
    const int beforeWake = reads;

    notifications.systemDidWake();
    mainLoop.advance(TopologyService::debounce);
    EXPECT_EQ(reads, beforeWake + 1);
    mainLoop.advance(TopologyService::wakeSettleDelay);
    EXPECT_EQ(reads, beforeWake + 2);

    topology->stop();
    EXPECT_EQ(platform.unobserved, platform.observed);
    notifications.systemDidWake();
    mainLoop.advance(TopologyService::wakeSettleDelay);
    EXPECT_EQ(reads, beforeWake + 2);
}

// A message bus of the test's own, standing in for the system bus.
class PrivateBus {
public:
    PrivateBus() {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (m_daemon.waitForReadyRead(5000)) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("sleep-watch");
        QDBusConnection::disconnectFromBus("login-manager");
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(m_address, name); }
    bool isUp() const { return !m_address.isEmpty(); }

private:
    QProcess m_daemon;
    QString m_address;
};

class SleepWatchTest : public ::testing::Test {
protected:
    void prepareForSleep(bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                         "PrepareForSleep");
        signal << sleeping;
        ASSERT_TRUE(loginManager.send(signal));
    }

    // Returns once the watch has handled every signal sent before: the login
    // manager's answer to a ping follows them on the same path, and the
    // signals queued ahead of it are then delivered.
    void handleSignalsSent() {
        const QDBusMessage ping = QDBusMessage::createMethodCall("org.freedesktop.login1", "/",
                                                                 "org.freedesktop.DBus.Peer", "Ping");
        QDBusMessage answer;
        std::thread answering([&] { answer = watchBus.call(ping, QDBus::Block, 5000); });
        // The ping is answered by the login manager's connection, which this
        // thread serves.
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (answer.type() != QDBusMessage::InvalidMessage) loop.quit();
        });
        check.start(1);
        loop.exec();
        answering.join();
        ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    PrivateBus bus;
    QDBusConnection loginManager = bus.connect("login-manager");
    QDBusConnection watchBus = bus.connect("sleep-watch");
};

TEST_F(SleepWatchTest, OnlyTheEndOfASleepCountsAsAWake) {
    ASSERT_TRUE(bus.isUp());
    ASSERT_TRUE(loginManager.registerService("org.freedesktop.login1"));
    int wakes = 0;
    SleepWatch watch(watchBus, [&] { ++wakes; });
    ASSERT_TRUE(watch.isWatching());

    prepareForSleep(true);
    handleSignalsSent();
    EXPECT_EQ(wakes, 0);
    prepareForSleep(false);
    handleSignalsSent();
    EXPECT_EQ(wakes, 1);
}

TEST_F(SleepWatchTest, SomeoneElsesSignalIsNotAWake) {
    ASSERT_TRUE(bus.isUp());
    int wakes = 0;
    SleepWatch watch(watchBus, [&] { ++wakes; });
    prepareForSleep(false);  // the sender does not own logind's name yet
    ASSERT_TRUE(loginManager.registerService("org.freedesktop.login1"));
    handleSignalsSent();
    EXPECT_EQ(wakes, 0);
    prepareForSleep(false);
    handleSignalsSent();
    EXPECT_EQ(wakes, 1);
}

TEST_F(SleepWatchTest, WithoutABusItWatchesNothingAndCarriesOn) {
    int wakes = 0;
    SleepWatch watch(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no-bus"), [&] { ++wakes; });
    EXPECT_FALSE(watch.isWatching());
    QDBusConnection::disconnectFromBus("no-bus");
}

}  // namespace
}  // namespace zoriva
