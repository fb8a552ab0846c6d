/*
 * Drives CaptureService against FakeCaptureBackend and a ManualScheduler. Reconciling requests
 * starts one backend stream per display, and frames delivered through the fake reach latestFrame
 * and stats. stopAll clears both, and stream failures reach the error callback. Each reconcile and
 * stopAll result is waited on before the backend is inspected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeCaptureBackend.hpp"
#include "zoriva/capture/CaptureService.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Key;

const CaptureRequest wide{"a", 1, {1920, 1080}, 60, true};
const CaptureRequest tall{"b", 2, {1080, 1920}, 30, true};

TEST(CaptureService, ReconcilesServesFramesAndStatsAndStopsAll) {
    ManualScheduler scheduler(50);
    const auto backend = std::make_shared<FakeCaptureBackend>();
    CaptureService service(backend, scheduler, "App.Zoriva");
    std::vector<std::string> errors;
    service.setOnStreamError([&](const DisplayID& display, const CaptureFailure&) { errors.push_back(display.raw); });

    service.reconcile({wide, tall}, {}).wait();
    EXPECT_EQ(backend->running().size(), 2u);
    EXPECT_FALSE(service.latestFrame("a"));

    // Ten frames are stamped 49.500 to 49.509, all inside the window the FPS check below counts,
    // and the last carries sequence 10.
    ASSERT_EQ(backend->deliverFrames("a", 10, 49.5), 10);
    const auto frame = service.latestFrame("a");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sequence, 10u);
    EXPECT_EQ(frame->pixelSize, wide.pixelSize);
    const auto stats = service.stats();
    EXPECT_THAT(stats, ElementsAre(Key("a"), Key("b")));
    EXPECT_EQ(stats.at("a").delivered, 10u);
    EXPECT_DOUBLE_EQ(stats.at("a").measuredFPS, 5);  // ten frames in the two seconds before 50

    service.stopAll().wait();
    EXPECT_THAT(backend->running(), IsEmpty());
    // After stopAll the service keeps no frame and no statistics for a display it no longer
    // captures.
    EXPECT_FALSE(service.latestFrame("a"));
    EXPECT_THAT(service.stats(), IsEmpty());
    EXPECT_THAT(errors, IsEmpty());
}

// The application stops capture as it quits and lets the service go at once.
TEST(CaptureService, GoingRightAfterStopAllStillStopsTheStreams) {
    ManualScheduler scheduler;
    const auto backend = std::make_shared<FakeCaptureBackend>();
    auto service = std::make_unique<CaptureService>(backend, scheduler, std::nullopt);
    service->reconcile({wide, tall}, {}).wait();
    ASSERT_EQ(backend->running().size(), 2u);

    (void)service->stopAll();
    service.reset();
    EXPECT_EQ(backend->count("stop a"), 1u);
    EXPECT_EQ(backend->count("stop b"), 1u);
    EXPECT_EQ(backend->detachedCount(), 0u);
}

TEST(CaptureService, StreamErrorsReachTheCallback) {
    ManualScheduler scheduler;
    const auto backend = std::make_shared<FakeCaptureBackend>();
    CaptureService service(backend, scheduler, std::nullopt);
    std::vector<std::string> errors;
    service.setOnStreamError([&](const DisplayID& display, const CaptureFailure& error) {
        errors.push_back(display.raw + ": " + description(error));
    });
    // Only the next start for b fails; reconcile still completes, and the failure arrives through
    // the callback as the description text of DisplayNotFound.
    backend->failNextStart("b", CaptureError{captureError::DisplayNotFound{2}});
    service.reconcile({wide, tall}, {}).wait();
    EXPECT_THAT(errors, ElementsAre("b: display 2 is not in the shareable content"));
}

}  // namespace
}  // namespace zoriva
