/*
 * Tests TopologyService against a ManualScheduler whose clock starts at 100, a QuietNotifications
 * fake that records registrations and observations, and a read function that serves `online` and
 * logs the clock time of every read. Tests count reads and published lists to check that the
 * service debounces notices and publishes only real changes. They also cover extra reads after a
 * wake and idempotent start and stop. Once stop runs or the service is destroyed, every notice
 * carrying an old token is ignored.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/topology/TopologyService.hpp"
#include "zoriva/topology/testing/QuietNotifications.hpp"

namespace zoriva {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Token = TopologyService::Token;
using testing::QuietNotifications;

DisplayDescriptor display(const char* id, std::uint32_t number, double x) {
    return {.id = DisplayID(id), .cgDisplayID = number, .frame = {x, 0, 1920, 1080}};
}

class TopologyServiceTest : public ::testing::Test {
protected:
    // The reader copies `online` and sets isVirtual for each display whose cgDisplayID is in the
    // marked set, so tests change the read by editing `online`. Every list the service publishes
    // lands in `published`.
    std::shared_ptr<TopologyService> makeService() {
        auto made = TopologyService::make(scheduler, notifications,
                                          [this](const std::set<std::uint32_t>& virtualIDs) {
                                              readTimes.push_back(scheduler.now());
                                              auto read = online;
                                              for (auto& d : read) d.isVirtual = virtualIDs.contains(d.cgDisplayID);
                                              return read;
                                          });
        made->setOnChange([this](const std::vector<DisplayDescriptor>& list) { published.push_back(list); });
        return made;
    }

    // The token the most recent `start` was given.
    Token token() const { return notifications.registered.back(); }
    void notice(std::uint32_t flags = 0) {
        // Sends the reconfiguration callback for display number 1 with the current token, as the
        // platform would.
        TopologyService::reconfigurationCallback(scheduler, 1, flags, token());
    }

    ManualScheduler scheduler{100};
    QuietNotifications notifications;
    // Two 1920 by 1080 displays side by side, with platform numbers 1 and 2.
    std::vector<DisplayDescriptor> online{display("a", 1, 0), display("b", 2, 1920)};
    std::vector<double> readTimes;
    std::vector<std::vector<DisplayDescriptor>> published;
};

TEST_F(TopologyServiceTest, ConstructionReadsOnceWithoutObservingOrPublishing) {
    const auto service = makeService();
    EXPECT_EQ(service->displays(), online);
    EXPECT_EQ(readTimes.size(), 1u);
    EXPECT_FALSE(service->isObserving());
    EXPECT_THAT(notifications.registered, IsEmpty());
    EXPECT_THAT(published, IsEmpty());
}

TEST_F(TopologyServiceTest, RefreshPublishesOnlyRealChangesWithOneLogLine) {
    const auto service = makeService();
    const LogRecorder log;
    service->refresh();
    EXPECT_THAT(published, IsEmpty());
    EXPECT_THAT(log.lines(), IsEmpty());

    // b's x is changed before a is erased, because index 1 names b only until then. The result has
    // b moved, c added and a removed, which the log line states as 2 online, +1 -1 ~1.
    online[1].frame.x = 2560;
    online.push_back(display("c", 3, 5000));
    online.erase(online.begin());
    service->refresh();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], online);
    EXPECT_EQ(service->displays(), online);
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{"topology", LogLevel::info,
                                                 "displays changed: 2 online, +1 -1 ~1"}));
}

TEST_F(TopologyServiceTest, AnEmptyReadIsPublishedLikeAnyOtherChange) {
    const auto service = makeService();
    online.clear();
    service->refresh();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_THAT(published[0], IsEmpty());
}

// The empty set matches the initial marks, so it causes no read. Marking {2} flags b, the display
// at index 1, and marking {2} again changes nothing.
TEST_F(TopologyServiceTest, MarkVirtualRefreshesOnlyWhenTheSetChanges) {
    const auto service = makeService();
    service->markVirtual({});
    EXPECT_EQ(readTimes.size(), 1u);

    service->markVirtual({2});
    EXPECT_EQ(readTimes.size(), 2u);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(published[0][1].isVirtual);
    EXPECT_FALSE(published[0][0].isVirtual);

    service->markVirtual({2});
    EXPECT_EQ(readTimes.size(), 2u);
}

TEST_F(TopologyServiceTest, TenNoticesFiftyMillisecondsApartGiveOneReadAfterTheLast) {
    const auto service = makeService();
    service->start();
    ASSERT_EQ(readTimes.size(), 2u);  // construction and start
    for (int i = 0; i < 10; ++i) {
        notice();
        // Notices arrive at 100.00 through 100.45, each one restarting the wait. The loop ends at
        // 100.50, and advancing 0.149 stops at 100.649, just short of the read.
        scheduler.advance(0.05);
    }
    // The last notice came at 100.45; its read is due at 100.65.
    scheduler.advance(0.149);
    EXPECT_EQ(readTimes.size(), 2u);
    scheduler.advance(10);
    ASSERT_EQ(readTimes.size(), 3u);
    EXPECT_THAT(readTimes.back(), DoubleNear(100.65, 1e-9));
}

// A notice carrying beginConfigurationFlag schedules nothing. A screen-parameters notice schedules
// a read like any other.
TEST_F(TopologyServiceTest, BeginConfigurationNoticeIsIgnored) {
    const auto service = makeService();
    service->start();
    notice(TopologyService::beginConfigurationFlag);
    scheduler.advance(1);
    EXPECT_EQ(readTimes.size(), 2u);
    TopologyService::screenParametersChanged(token());
    scheduler.advance(1);
    EXPECT_EQ(readTimes.size(), 3u);
}

TEST_F(TopologyServiceTest, WakeReadsAfterTheDebounceAndAgainAfterTheSettleDelay) {
    const auto service = makeService();
    service->start();
    TopologyService::didWake(token());
    scheduler.advance(0.5);
    TopologyService::didWake(token());  // a second wake notice restarts both waits
    scheduler.advance(10);
    // Construction and start read at 100. The first wake's debounced read runs at 100.2. The
    // second wake at 100.5 reads at 100.7 and again at 102.5, so it cancels the first wake's
    // settle read.
    EXPECT_THAT(readTimes, ElementsAre(100, 100, DoubleNear(100.2, 1e-9),
                                       DoubleNear(100.7, 1e-9), DoubleNear(102.5, 1e-9)));
}

// The second start registers nothing new and the second stop unregisters nothing more. Stop also
// drops the pending wake reads, leaving the scheduler empty.
TEST_F(TopologyServiceTest, StartAndStopAreIdempotentAndStopDropsScheduledReads) {
    const auto service = makeService();
    service->start();
    service->start();
    EXPECT_EQ(notifications.registered.size(), 1u);
    EXPECT_EQ(notifications.observed.size(), 1u);
    EXPECT_TRUE(service->isObserving());

    TopologyService::didWake(token());
    service->stop();
    service->stop();
    EXPECT_THAT(notifications.unregistered, ElementsAre(notifications.registered[0]));
    EXPECT_THAT(notifications.unobserved, ElementsAre(notifications.registered[0]));
    EXPECT_FALSE(service->isObserving());
    scheduler.advance(5);
    EXPECT_EQ(readTimes.size(), 2u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    service->start();  // a fresh token
    EXPECT_EQ(notifications.registered.size(), 2u);
    EXPECT_NE(notifications.registered[0], notifications.registered[1]);
}

TEST_F(TopologyServiceTest, LateNoticesAfterStopOrDestructionDoNothing) {
    auto service = makeService();
    service->start();
    const Token stopped = token();
    service->stop();
    TopologyService::reconfigurationCallback(scheduler, 1, 0, stopped);
    TopologyService::didWake(stopped);
    scheduler.advance(5);
    EXPECT_EQ(readTimes.size(), 2u);

    service->start();
    notice();  // posted while alive, runs after destruction
    TopologyService::screenParametersChanged(token());
    const Token destroyed = token();
    service.reset();
    TopologyService::reconfigurationCallback(scheduler, 1, 0, destroyed);
    TopologyService::didWake(destroyed);
    scheduler.advance(5);
    // The third read is the one made by the second start. The notice posted before reset, and the
    // late notices with both old tokens, cause no read.
    EXPECT_EQ(readTimes.size(), 3u);
    // Destruction unregisters the second token, just as stop unregistered the first.
    EXPECT_EQ(notifications.unregistered.size(), 2u);
}

TEST_F(TopologyServiceTest, NoticeFromAnotherThreadHopsToTheMainLoop) {
    const auto service = makeService();
    service->start();
    // The callback runs on another thread and only posts work. The read happens on the scheduler
    // once the debounce of 0.2 has passed.
    std::thread platform([this, t = token()] { TopologyService::reconfigurationCallback(scheduler, 1, 0, t); });
    platform.join();
    EXPECT_EQ(readTimes.size(), 2u);
    scheduler.advance(0.2);
    EXPECT_EQ(readTimes.size(), 3u);
}

// The fake fails registration with code 1001. Start logs the error but still counts as observing,
// and a later notice still leads to a read.
TEST_F(TopologyServiceTest, FailedRegistrationIsLoggedAndNoticesStillWork) {
    notifications.registrationError = 1001;
    const auto service = makeService();
    const LogRecorder log;
    service->start();
    EXPECT_TRUE(service->isObserving());
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{"topology", LogLevel::error,
                                                 "XRRSelectInput failed: 1001"}));
    TopologyService::screenParametersChanged(token());
    scheduler.advance(0.2);
    EXPECT_EQ(readTimes.size(), 3u);
}

}  // namespace
}  // namespace zoriva
