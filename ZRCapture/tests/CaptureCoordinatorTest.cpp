/*
 * Drives CaptureCoordinator against a fake backend that records each call as a string, and a
 * manual scheduler whose time and pending jobs the tests control. Each test submits request lists,
 * then checks the recorded call order, the streams left running, the errors given to the
 * stream-error callback and the frames in the coordinator's store. The cases cover batching of
 * stops, updates and starts, and notices or frames from streams already replaced. They also cover
 * failure reporting, tear-down, and the filter refreshes that follow the launch of an excluded
 * application.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "FakeCaptureBackend.hpp"
#include "zoriva/capture/CaptureCoordinator.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/foundation/MemorySurface.hpp"

namespace zoriva {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Key;

// Defaults: display number 1, 320×200 at 30 frames per second, last field true.
CaptureRequest request(const char* display, std::uint32_t number = 1, PixelSize size = {320, 200},
                       std::int64_t fps = 30) {
    return {DisplayID(display), number, size, fps, true};
}

// Keyed by display so it compares directly with backend->running(); a repeated display keeps its
// first request.
std::map<DisplayID, CaptureRequest> runningOf(std::initializer_list<CaptureRequest> requests) {
    std::map<DisplayID, CaptureRequest> running;
    for (const auto& r : requests) running.emplace(r.display, r);
    return running;
}

// Its description renders as "the user declined (stream -3801)", the form several expectations
// spell out.
const PlatformError refused{"stream", -3801, "the user declined"};

class CaptureCoordinatorTest : public ::testing::Test {
protected:
    CaptureCoordinatorTest() {
        // Errors are flattened to "display: description" so whole sequences compare with
        // ElementsAre.
        coordinator->setOnStreamError([this](const DisplayID& display, const CaptureFailure& error) {
            const std::lock_guard lock(mutex);
            errors.push_back(display.raw + ": " + description(error));
        });
    }

    void reconcile(const std::vector<CaptureRequest>& requests,
                   const std::vector<std::string>& excluded = {}) {
        // Waiting on the task makes every backend call of the submission visible before the caller
        // asserts.
        coordinator->submit(requests, excluded).wait();
    }

    std::vector<std::string> reported() {
        const std::lock_guard lock(mutex);
        return errors;
    }

    // Returns only the calls made after `first`, so one submission's calls can be checked alone.
    std::vector<std::string> callsSince(std::size_t first) const {
        const auto all = backend->calls();
        return {all.begin() + std::ptrdiff_t(first), all.end()};
    }

    ManualScheduler scheduler;
    std::shared_ptr<FakeCaptureBackend> backend = std::make_shared<FakeCaptureBackend>();
    std::mutex mutex;  // guards `errors`, written on the worker and the platform's threads
    std::vector<std::string> errors;
    // Declared after `scheduler` and `backend` so both exist when it is made, and destroyed before
    // them. The 0.5 matches the half-second gap between filter refreshes that runRetry steps
    // through.
    std::shared_ptr<CaptureCoordinator> coordinator =
        CaptureCoordinator::make(backend, "app.zoriva", 0.5, scheduler);
};

// The first pass fetches one session for both starts. The second stops b, resizes a in place and
// fetches a session only because c must start. An identical third pass makes no call at all.
TEST_F(CaptureCoordinatorTest, StopsThenUpdatesThenStartsSharingOneSessionFetchedWhenNeeded) {
    reconcile({request("a"), request("b")});
    EXPECT_THAT(backend->calls(), ElementsAre("session", "start a", "start b"));

    const std::size_t before = backend->calls().size();
    reconcile({request("c", 3), request("a", 1, {640, 400})});
    EXPECT_THAT(callsSince(before), ElementsAre("stop b", "update-configuration a", "session", "start c"));
    EXPECT_EQ(backend->running(), runningOf({request("a", 1, {640, 400}), request("c", 3)}));

    const std::size_t again = backend->calls().size();
    reconcile({request("c", 3), request("a", 1, {640, 400})});
    EXPECT_THAT(callsSince(again), IsEmpty());
    EXPECT_THAT(reported(), IsEmpty());
}

// The second submission arrives while the first's start is held, yet its fps change becomes an
// update, not a second start.
TEST_F(CaptureCoordinatorTest, LaterSubmissionIsPlannedAgainstWhatTheEarlierOneLeft) {
    backend->holdStarts();
    const auto first = coordinator->submit({request("a")}, {});
    ASSERT_TRUE(backend->waitForHeldStart());
    const auto second = coordinator->submit({request("a", 1, {320, 200}, 60)}, {});
    backend->releaseStarts();
    second.wait();
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_THAT(backend->calls(), ElementsAre("session", "start a", "update-configuration a"));
    EXPECT_FALSE(backend->overlapped());
}

// Frames flow and the store is read throughout a burst of 60 submissions. Only the last one
// decides the outcome.
TEST_F(CaptureCoordinatorTest, BurstOfSubmissionsWithFramesFlowingEndsWithTheLastApplied) {
    std::atomic<bool> submitting{true};
    std::thread frames([&] {
        while (submitting) {
            backend->deliverFrames("a", 5);
            backend->deliverFrames("b", 5);
        }
    });
    std::thread reader([&] {
        std::uint64_t lastSequence = 0;
        while (submitting) {
            if (const auto frame = coordinator->store()->latestFrame("a")) {
                // The latest frame's sequence must never go backwards while streams are
                // reconfigured.
                EXPECT_GE(frame->sequence, lastSequence);
                lastSequence = frame->sequence;
            }
        }
    });
    std::vector<CaptureRequest> last;
    CaptureCoordinator::Task task;
    for (int i = 0; i < 60; ++i) {
        // For the last pass, i = 59: number 1 + 1 = 2, width 320 + 59 = 379, fps 30 + 2 = 32. 59 %
        // 3 is 2, so b is kept at {100, 159}, and 59 % 4 is 3, so nothing is excluded.
        last = {request("a", 1 + i % 2, {320 + i, 200}, 30 + i % 3)};
        if (i % 3 != 0) last.push_back(request("b", 7, {100, 100 + i}));
        task = coordinator->submit(last, i % 4 == 0 ? std::vector<std::string>{"com.chat"}
                                                    : std::vector<std::string>{});
    }
    task.wait();
    submitting = false;
    frames.join();
    reader.join();

    EXPECT_EQ(backend->running(), runningOf({request("a", 2, {379, 200}, 32), request("b", 7, {100, 159})}));
    EXPECT_FALSE(backend->overlapped());
    EXPECT_THAT(reported(), IsEmpty());
}

// A stop notice from the old stream lands while the newer generation's start is held. It must
// neither report an error nor end the new stream.
TEST_F(CaptureCoordinatorTest, OldStreamEndingWhileANewerGenerationStartsLeavesTheNewerAlone) {
    reconcile({request("a", 1)});
    const auto old = backend->receiver("a");
    backend->holdStarts();
    const auto moved = coordinator->submit({request("a", 2)}, {});
    ASSERT_TRUE(backend->waitForHeldStart());
    // Sent from another thread, as a platform thread would send it.
    std::thread platform([&] { old->streamStopped(refused); });
    platform.join();
    backend->releaseStarts();
    moved.wait();

    EXPECT_EQ(backend->running(), runningOf({request("a", 2)}));
    EXPECT_GT(backend->receiver("a")->generation(), old->generation());
    EXPECT_EQ(backend->deliverFrames("a", 3), 3);
    EXPECT_EQ(coordinator->store()->latestFrame("a")->sequence, 3u);
    EXPECT_THAT(reported(), IsEmpty());
}

// The stream ends during its own held start. The coordinator then stops it, reports once and keeps
// no stats for it, and a later submission starts a newer generation.
TEST_F(CaptureCoordinatorTest, StartWhoseStreamEndedWhileStartingIsStoppedAtOnce) {
    backend->holdStarts();
    const auto task = coordinator->submit({request("a")}, {});
    ASSERT_TRUE(backend->waitForHeldStart());
    const auto starting = backend->receiver("a");
    std::thread platform([&] { starting->streamStopped(refused); });
    platform.join();
    backend->releaseStarts();
    task.wait();

    EXPECT_THAT(backend->calls(), ElementsAre("session", "start a", "stop a"));
    EXPECT_THAT(backend->running(), IsEmpty());
    EXPECT_THAT(reported(), ElementsAre("a: the user declined (stream -3801)"));
    EXPECT_THAT(coordinator->store()->stats(0), IsEmpty());

    reconcile({request("a")});
    EXPECT_EQ(backend->running(), runningOf({request("a")}));
    EXPECT_GT(backend->receiver("a")->generation(), starting->generation());
}

// Only a's start fails. b still starts, the failure is reported and logged once, and the next
// identical submission retries a without a second report.
TEST_F(CaptureCoordinatorTest, FailedStartIsReportedOnceAndTheNextSubmissionStartsItAfresh) {
    const LogRecorder log;
    backend->failNextStart("a", CaptureError{captureError::DisplayNotFound{4}});
    reconcile({request("a", 4), request("b", 5)});
    EXPECT_THAT(reported(), ElementsAre("a: display 4 is not in the shareable content"));
    EXPECT_THAT(log.lines(), Contains(LogLine{"capture", LogLevel::error,
                                              "stream for a ended: display 4 is not in the shareable content"}));
    EXPECT_EQ(backend->running(), runningOf({request("b", 5)}));
    EXPECT_THAT(coordinator->store()->stats(0), ElementsAre(Key("b")));

    reconcile({request("a", 4), request("b", 5)});
    EXPECT_EQ(backend->running(), runningOf({request("a", 4), request("b", 5)}));
    EXPECT_EQ(reported().size(), 1u);
}

// Session fetching fails once. Each of the three starts reports it, but the log line about it
// appears once.
TEST_F(CaptureCoordinatorTest, RefusedContentFailsEveryStartWithOneLogLine) {
    const LogRecorder log;
    backend->failSessions(PlatformError{"stream", -3801, "no access"});
    reconcile({request("a"), request("b"), request("c")});

    EXPECT_EQ(backend->count("session"), 1u);
    EXPECT_THAT(reported(), ElementsAre("a: no access (stream -3801)", "b: no access (stream -3801)",
                                        "c: no access (stream -3801)"));
    std::size_t unavailable = 0;
    for (const LogLine& line : log.lines()) {
        if (line.text == "shareable content unavailable: no access (stream -3801)") ++unavailable;
    }
    EXPECT_EQ(unavailable, 1u);
    EXPECT_THAT(backend->running(), IsEmpty());
}

// A failed configuration update stops the stream and reports it. The next submission starts the
// stream again.
TEST_F(CaptureCoordinatorTest, FailedUpdateTearsTheStreamDownAndReportsIt) {
    reconcile({request("a")});
    backend->failNextUpdate("a", refused);
    const std::size_t before = backend->calls().size();
    reconcile({request("a", 1, {640, 400})});
    EXPECT_THAT(callsSince(before), ElementsAre("update-configuration a", "stop a"));
    EXPECT_THAT(reported(), ElementsAre("a: the user declined (stream -3801)"));
    EXPECT_THAT(backend->running(), IsEmpty());

    reconcile({request("a", 1, {640, 400})});
    EXPECT_EQ(backend->running(), runningOf({request("a", 1, {640, 400})}));
}

// A stop the plan asked for is logged at debug level only, never reported. The store drops a's
// last frame even though the stop failed.
TEST_F(CaptureCoordinatorTest, PlannedStopIsNotAnErrorEvenWhenStoppingFails) {
    reconcile({request("a")});
    ASSERT_EQ(backend->deliverFrames("a", 1), 1);
    const LogRecorder log;
    backend->failNextStop("a", refused);
    reconcile({});
    EXPECT_THAT(reported(), IsEmpty());
    EXPECT_FALSE(coordinator->store()->latestFrame("a"));
    EXPECT_THAT(log.lines(), Contains(LogLine{"capture", LogLevel::debug,
                                              "stop a: the user declined (stream -3801)"}));
}

// While the old receiver keeps ingesting frames on another thread, the store must show none of
// them after the replacement. Only the new stream's two frames count as delivered.
TEST_F(CaptureCoordinatorTest, FramesFromAReplacedStreamNeverAppear) {
    reconcile({request("a", 1, {100, 100})});
    const auto old = backend->receiver("a");
    ASSERT_EQ(backend->deliverFrames("a", 1), 1);

    std::atomic<bool> late{true};
    std::thread lateSamples([&] {
        while (late) {
            old->ingest({.info = {.status = FrameInfo::complete}, .surface = MemorySurface::make(100, 100)},
                        1e-9, 0);
        }
    });
    reconcile({request("a", 2, {200, 200})});
    for (int i = 0; i < 200; ++i) {
        if (const auto frame = coordinator->store()->latestFrame("a")) {
            ADD_FAILURE() << "a frame of the replaced stream: " << *frame;
        }
    }
    ASSERT_EQ(backend->deliverFrames("a", 2), 2);
    for (int i = 0; i < 200; ++i) {
        const auto frame = coordinator->store()->latestFrame("a");
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixelSize, (PixelSize{200, 200}));
    }
    late = false;
    lateSamples.join();
    EXPECT_EQ(coordinator->store()->stats(0).at("a").delivered, 2u);
}

TEST_F(CaptureCoordinatorTest, StreamEndingByItselfIsReportedOnceAndStartsAgainOnTheNextSubmission) {
    reconcile({request("a"), request("b")});
    ASSERT_EQ(backend->deliverFrames("a", 2), 2);
    const auto first = backend->receiver("a");
    // The backend ends the stream; the later notice from the same receiver must not add a second
    // report.
    backend->endStream("a", PlatformError{"stream", -3821, "stopped by the system"});
    first->streamStopped(refused);  // a second notice from the same stream

    EXPECT_THAT(reported(), ElementsAre("a: stopped by the system (stream -3821)"));
    EXPECT_FALSE(coordinator->store()->latestFrame("a"));
    EXPECT_THAT(coordinator->store()->stats(0), ElementsAre(Key("b")));

    reconcile({request("a"), request("b")});
    EXPECT_EQ(backend->running(), runningOf({request("a"), request("b")}));
    EXPECT_GT(backend->receiver("a")->generation(), first->generation());
    ASSERT_EQ(backend->deliverFrames("a", 1), 1);
    // The new stream's first frame is 3, following the two frames a delivered before it ended.
    EXPECT_EQ(coordinator->store()->latestFrame("a")->sequence, 3u);
}

TEST_F(CaptureCoordinatorTest, OwnerLettingGoDuringAStopNoticeLeavesTheEndToTheMainLoop) {
    reconcile({request("a")});
    const std::weak_ptr<CaptureCoordinator> watched = coordinator;
    // The callback drops the test's reference from inside a stop notice, so that reference is the
    // last one the test holds.
    coordinator->setOnStreamError([this](const DisplayID&, const CaptureFailure&) { coordinator.reset(); });

    backend->endStream("a", PlatformError{"stream", -3821, "stopped by the system"});
    // The coordinator must outlive a notice delivered on the platform's thread. It is released
    // only when the scheduler's queued job runs.
    EXPECT_FALSE(watched.expired()) << "destroyed on the platform's thread";
    scheduler.runPending();
    EXPECT_TRUE(watched.expired());
}

TEST_F(CaptureCoordinatorTest, FramesAreAnnouncedThroughTheCallback) {
    std::atomic<int> announced{0};
    coordinator->setOnFrame([&](const DisplayID& display) {
        if (display == DisplayID("a")) ++announced;
    });
    reconcile({request("a")});
    ASSERT_EQ(backend->deliverFrames("a", 4), 4);
    // The count is already 4 when deliverFrames returns, so each frame is announced once before
    // the call ends.
    EXPECT_EQ(announced.load(), 4);
}

class CaptureCoordinatorLaunchTest : public CaptureCoordinatorTest {
protected:
    // The excluded name is given padded and in capitals, so launches named "com.chat" match only
    // if the list is trimmed and lower-cased.
    void SetUp() override { reconcile({request("a"), request("b")}, {" COM.Chat "}); }

    std::size_t refreshes() const { return backend->count("update-filter a"); }
    // Waits until the worker has refreshed the filters `count` times.
    bool refreshed(std::size_t count) const {
        // Refreshes happen on the worker, so this polls the call log until exactly `count` filter
        // updates of a appear, for up to 10 seconds.
        return backend->waitForCalls(
            [&](const std::vector<std::string>& calls) {
                return std::size_t(std::count(calls.begin(), calls.end(), "update-filter a")) == count;
            },
            std::chrono::seconds(10));
    }
    // Waits for the worker to hand a retry to the main loop, then runs it.
    void runRetry() {
        // The job the worker queued arms a half-second timer. At 0.499 s it is still pending, and
        // the final 0.001 s fires it.
        ASSERT_TRUE(scheduler.awaitPending(10));
        scheduler.runPending();
        scheduler.advance(0.499);
        ASSERT_EQ(scheduler.pendingCount(), 1u);
        scheduler.advance(0.001);
    }
};

// An excluded launch unseen in the content is refreshed three times and then abandoned. After that
// the next submission forces no refresh, leaves b at three filter updates and has no timer
// pending.
TEST_F(CaptureCoordinatorLaunchTest, UnseenLaunchRefreshesFiltersThreeTimesHalfASecondApart) {
    const LogRecorder log;
    coordinator->applicationLaunched("com.chat", 42);
    EXPECT_THAT(log.lines(), Contains(LogLine{"capture", LogLevel::info,
                                              "excluded application launched (com.chat): refreshing filters"}));
    ASSERT_TRUE(refreshed(1));
    runRetry();
    ASSERT_TRUE(refreshed(2));
    runRetry();
    ASSERT_TRUE(refreshed(3));

    // Given up: the next submission has nothing to force.
    reconcile({request("a"), request("b")}, {"com.chat"});
    EXPECT_EQ(refreshes(), 3u);
    EXPECT_EQ(backend->count("update-filter b"), 3u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_THAT(reported(), IsEmpty());
}

TEST_F(CaptureCoordinatorLaunchTest, LaunchSeenInTheContentNeedsOneRefresh) {
    // Process 42 already shows in the content, so one refresh is enough and five seconds later
    // none has followed.
    backend->setRunningProcessIDs({42});
    coordinator->applicationLaunched("com.chat", 42);
    ASSERT_TRUE(refreshed(1));
    reconcile({request("a"), request("b")}, {"com.chat"});
    EXPECT_EQ(refreshes(), 1u);
    scheduler.advance(5);
    EXPECT_EQ(refreshes(), 1u);
}

TEST_F(CaptureCoordinatorLaunchTest, LaunchOfAnApplicationNotExcludedDoesNothing) {
    coordinator->applicationLaunched("com.editor", 7);
    reconcile({request("a"), request("b")}, {"com.chat"});
    EXPECT_EQ(refreshes(), 0u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(CaptureCoordinatorLaunchTest, AfterAnEmptySubmissionALaunchDoesNothing) {
    // With no streams running there is no filter to refresh, so the launch makes no call and
    // queues nothing.
    reconcile({});
    const std::size_t before = backend->calls().size();
    coordinator->applicationLaunched("com.chat", 42);
    reconcile({});
    EXPECT_THAT(callsSince(before), IsEmpty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Releasing the coordinator detaches both receivers without stop calls and empties the store. A
// frame taken earlier keeps its surface alive as the only holder.
TEST_F(CaptureCoordinatorTest, TearDownDetachesEveryStreamAndEmptiesTheStore) {
    reconcile({request("a"), request("b")});
    ASSERT_EQ(backend->deliverFrames("a", 1), 1);
    const auto store = coordinator->store();
    const auto held = store->latestFrame("a");
    const auto receiver = backend->receiver("a");

    coordinator.reset();
    EXPECT_EQ(backend->detachedCount(), 2u);
    EXPECT_THAT(backend->calls(), ElementsAre("session", "start a", "start b"));
    EXPECT_THAT(store->stats(0), IsEmpty());
    EXPECT_EQ(held->surface->useCount(), 1);  // a frame still held keeps its surface

    receiver->streamStopped(refused);  // a notice after tear-down finds nothing
    EXPECT_THAT(reported(), IsEmpty());
}

}  // namespace
}  // namespace zoriva
