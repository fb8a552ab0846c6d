/*
 * Unit tests for FrameStore, FrameRateMeter and StreamReceiver, with no X server involved.
 * FrameStore holds at most one slot per display, tagged with the generation passed to open;
 * publish, note and close act only when their generation matches that slot's. stats(now) reports
 * counters and a measured rate for each open slot. StreamReceiver is built with a display, a
 * generation, a shared store and two callbacks. Its ingest sorts a sample into a publish or a
 * rejection, and streamStopped forwards to the stop callback. Each test opens a slot first, then
 * publishes or notes, then reads stats or latestFrame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/capture/FrameStore.hpp"
#include "zoriva/capture/StreamReceiver.hpp"
#include "zoriva/foundation/MemorySurface.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Key;

// The one display every test here works on.
const DisplayID d("d");

// Each call makes a fresh surface, so tests that compare surfaces or their use counts get distinct
// objects.
std::shared_ptr<Surface> surface(std::int64_t width = 64, std::int64_t height = 32) {
    return MemorySurface::make(width, height);
}

TEST(FrameStore, PublishNeedsASlotOfTheSameGeneration) {
    FrameStore store;
    // With no slot open, publish is refused and stats has no entry for the display at all.
    EXPECT_FALSE(store.publish(surface(), 1, d, 5));
    EXPECT_THAT(store.stats(1), IsEmpty());

    store.open(d, 5);
    // Generation 4 against an open slot of 5 is refused, but the slot still appears in stats with
    // nothing delivered.
    EXPECT_FALSE(store.publish(surface(), 1, d, 4));
    EXPECT_EQ(store.stats(1).at(d).delivered, 0u);
    EXPECT_FALSE(store.latestFrame(d));

    // A close of the wrong generation returns false and leaves the slot of 5 open, so the publish
    // below succeeds.
    EXPECT_FALSE(store.close(d, 4));
    EXPECT_TRUE(store.publish(surface(), 1, d, 5));
    EXPECT_EQ(store.latestFrame(d)->sequence, 1u);
}

TEST(FrameStore, FrameNumbersSurviveClosingAndReopening) {
    FrameStore store;
    store.open(d, 5);
    ASSERT_TRUE(store.publish(surface(), 1, d, 5));
    // Only the first close of a slot returns true, and closing also drops its latest frame.
    EXPECT_TRUE(store.close(d, 5));
    EXPECT_FALSE(store.close(d, 5));
    EXPECT_FALSE(store.latestFrame(d));

    store.open(d, 6);
    // A reopened slot starts without a frame; the sequence still carries on from the earlier
    // slots, as the checks below expect.
    EXPECT_FALSE(store.latestFrame(d));
    ASSERT_TRUE(store.publish(surface(), 2, d, 6));
    EXPECT_EQ(store.latestFrame(d)->sequence, 2u);

    store.open(d, 7);  // replaces the slot of 6 without closing it
    // Once open(d, 7) has replaced the slot, generation 6 is stale and refused.
    EXPECT_FALSE(store.publish(surface(), 3, d, 6));
    ASSERT_TRUE(store.publish(surface(), 3, d, 7));
    EXPECT_EQ(store.latestFrame(d)->sequence, 3u);
    // Delivered counts only the slot of 7 (one frame), not the frame published under 6.
    EXPECT_EQ(store.stats(3).at(d).delivered, 1u);

    store.closeAll();
    // closeAll drops every slot, so stats is empty, yet the next slot's frame still continues the
    // sequence at 4.
    EXPECT_THAT(store.stats(3), IsEmpty());
    store.open(d, 8);
    ASSERT_TRUE(store.publish(surface(), 4, d, 8));
    EXPECT_EQ(store.latestFrame(d)->sequence, 4u);
}

TEST(FrameStore, PublishedFrameCarriesSizeTimeAndStats) {
    FrameStore store;
    store.open(d, 1);
    const auto pixels = surface(640, 360);
    ASSERT_TRUE(store.publish(pixels, 12.5, d, 1));
    const auto frame = store.latestFrame(d);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->display, d);
    EXPECT_EQ(frame->surface, pixels);
    // The pixel size is taken from the surface's own dimensions.
    EXPECT_EQ(frame->pixelSize, (PixelSize{640, 360}));
    EXPECT_EQ(frame->hostTime, 12.5);
    // The trailing window is two seconds long, so a single frame gives a measured rate of 1 / 2 =
    // 0.5.
    EXPECT_EQ(store.stats(12.5).at(d), (CaptureStats{.delivered = 1,
                                                      .measuredFPS = 0.5,
                                                      .lastFrameTime = 12.5,
                                                      .currentSize = PixelSize{640, 360}}));
}

TEST(FrameStore, RejectionsCountOnlyIntoTheirOwnFieldOfTheirOwnGeneration) {
    FrameStore store;
    store.open(d, 2);
    ASSERT_TRUE(store.publish(surface(), 1, d, 2));
    // Notes for the current generation 2 land in their own counters; the note with generation 1
    // and the one for "other", a display with no slot, change nothing.
    store.note(FrameStore::Rejection::idle, d, 2);
    store.note(FrameStore::Rejection::idle, d, 2);
    store.note(FrameStore::Rejection::blank, d, 2);
    store.note(FrameStore::Rejection::discarded, d, 2);
    store.note(FrameStore::Rejection::discarded, d, 1);
    store.note(FrameStore::Rejection::idle, "other", 2);

    const CaptureStats stats = store.stats(1).at(d);
    EXPECT_EQ(stats.delivered, 1u);
    EXPECT_EQ(stats.idle, 2u);
    EXPECT_EQ(stats.blank, 1u);
    EXPECT_EQ(stats.discarded, 1u);
    EXPECT_EQ(store.latestFrame(d)->sequence, 1u);
    // The note for "other" must not create an entry: only d appears in stats.
    EXPECT_THAT(store.stats(1), ElementsAre(Key(d)));
}

TEST(FrameStore, MeasuredRateCountsTheTrailingTwoSeconds) {
    FrameStore store;
    store.open(d, 1);
    const auto pixels = surface();
    double last = 0;
    // 120 frames spaced 1/60 s apart, from 100 to about 101.98, all fall inside the two-second
    // window ending at `last`.
    for (int i = 0; i < 120; ++i) {
        last = 100 + i / 60.0;
        ASSERT_TRUE(store.publish(pixels, last, d, 1));
    }
    // 120 frames over 2 s gives 60.
    EXPECT_DOUBLE_EQ(store.stats(last).at(d).measuredFPS, 60);
    // Three seconds later no frame is inside the window, so the rate is 0.
    EXPECT_DOUBLE_EQ(store.stats(last + 3).at(d).measuredFPS, 0);
}

TEST(FrameStore, AFrameKeepsItsSurfaceInUseUntilTheLastCopyGoes) {
    FrameStore store;
    store.open(d, 1);
    const auto first = surface();
    const auto second = surface();
    ASSERT_TRUE(store.publish(first, 1, d, 1));
    // The stored frame is one use of the surface.
    EXPECT_EQ(first->useCount(), 1);

    // Copies of a frame share that one use, so taking a copy leaves the count at 1.
    auto held = store.latestFrame(d);
    ASSERT_TRUE(store.publish(second, 2, d, 1));
    // Replacing the latest frame drops the store's hold, but the caller's copy keeps the use
    // alive.
    EXPECT_EQ(first->useCount(), 1);  // only the caller's copy holds it now
    EXPECT_EQ(second->useCount(), 1);
    auto copy = held;
    held.reset();
    EXPECT_EQ(first->useCount(), 1);
    copy.reset();
    // The use ends only when the last copy goes.
    EXPECT_EQ(first->useCount(), 0);

    EXPECT_FALSE(store.publish(first, 3, d, 9));
    EXPECT_EQ(first->useCount(), 0);  // a refused frame leaves no lease behind
    store.close(d, 1);
    // Closing the slot releases its latest frame and with it the second surface.
    EXPECT_EQ(second->useCount(), 0);
}

TEST(FrameRateMeter, RingKeepsTheLatestTimes) {
    FrameRateMeter meter;
    double last = 0;
    // 600 records into a ring of 512 wrap once, so `next` ends at 600 - 512 = 88.
    for (int i = 0; i < 600; ++i) {
        last = i / 60.0;
        meter.record(last);
    }
    ASSERT_EQ(meter.times.size(), FrameRateMeter::capacity);
    EXPECT_EQ(meter.next, 600 - 512);
    // `next` is the slot the next record will overwrite: the newest time sits just before it, and
    // the oldest kept time (i = 88) sits at it.
    EXPECT_EQ(meter.times[std::size_t(meter.next - 1)], last);
    EXPECT_EQ(meter.times[std::size_t(meter.next)], 88 / 60.0);  // the oldest kept
    // Just past the last frame, so the window's open end falls between two frames.
    EXPECT_DOUBLE_EQ(meter.rate(last + 0.001), 60);
    // Here the window starts exactly at the last frame, and the test expects that frame not to be
    // counted.
    EXPECT_DOUBLE_EQ(meter.rate(last + 2), 0);
}

// Every test starts with d's slot open at generation 3 in a store shared with the receivers it
// makes.
class StreamReceiverTest : public ::testing::Test {
protected:
    StreamReceiverTest() {
        store->open(d, 3);
    }

    // Builds a receiver of the given generation, recording each frame notice's display and each
    // stop as "display/generation/description".
    StreamReceiver receiver(std::uint64_t generation) {
        return StreamReceiver(d, generation, store, [this](const DisplayID& id) { framed.push_back(id); },
                              [this](const DisplayID& id, std::uint64_t g, const CaptureFailure& e) {
                                  stopped.push_back(id.raw + "/" + std::to_string(g) + "/" + description(e));
                              });
    }

    std::shared_ptr<FrameStore> store = std::make_shared<FrameStore>();
    std::vector<DisplayID> framed;
    std::vector<std::string> stopped;
};

TEST_F(StreamReceiverTest, SortsSamplesByStatusAndSurface) {
    struct Case {
        FrameInfo info;
        bool hasSurface;
        CaptureStats expected;
    };
    const Case cases[] = {
        {{}, true, {.discarded = 1}},
        {{.status = FrameInfo::idle}, true, {.idle = 1}},
        {{.status = FrameInfo::blank}, true, {.blank = 1}},
        {{.status = 3}, true, {.discarded = 1}},
        {{.status = -1}, true, {.discarded = 1}},
        {{.status = FrameInfo::complete}, false, {.discarded = 1}},
    };
    // Reopening before each case gives a fresh slot, so each expected CaptureStats holds only that
    // case's single count.
    for (const Case& c : cases) {
        store->open(d, 3);
        // The last two arguments are the seconds per display tick and the time to use when a
        // sample carries none, as the next test shows.
        receiver(3).ingest({.info = c.info, .surface = c.hasSurface ? surface() : nullptr}, 1e-9, 0);
        EXPECT_EQ(store->stats(0).at(d), c.expected) << c.info;
    }
    // No rejected sample reaches the frame callback.
    EXPECT_THAT(framed, IsEmpty());
}

TEST_F(StreamReceiverTest, CompleteSampleIsPublishedWithTheBestTimeAtHand) {
    struct Case {
        std::optional<double> presented;
        std::optional<std::uint64_t> displayTicks;
        double expected;
    };
    // Presentation seconds win; otherwise display ticks times 1e-9 seconds (5e9 ticks gives 5);
    // otherwise the fallback time 42.
    const Case cases[] = {
        {7.25, 5'000'000'000, 7.25},
        {std::nullopt, 5'000'000'000, 5},
        {std::nullopt, std::nullopt, 42},
    };
    for (const Case& c : cases) {
        receiver(3).ingest({.info = {.status = FrameInfo::complete, .displayTime = c.displayTicks},
                            .surface = surface(),
                            .presentationSeconds = c.presented},
                           1e-9, 42);
        EXPECT_DOUBLE_EQ(store->latestFrame(d)->hostTime, c.expected);
    }
    // Each published sample raises exactly one frame notice.
    EXPECT_THAT(framed, ElementsAre(d, d, d));
}

TEST_F(StreamReceiverTest, ReceiverOfAnotherGenerationChangesNothing) {
    // Generation 2 against the slot of 3: the store must ignore this receiver's frames and notes.
    auto stale = receiver(2);
    stale.ingest({.info = {.status = FrameInfo::complete}, .surface = surface()}, 1e-9, 1);
    stale.ingest({.info = {.status = FrameInfo::idle}}, 1e-9, 1);
    EXPECT_EQ(store->stats(1).at(d), CaptureStats{});
    EXPECT_THAT(framed, IsEmpty());

    // A stop still reaches the callback, tagged with the receiver's own generation 2.
    stale.streamStopped(PlatformError{"stream", 5, "gone"});
    EXPECT_THAT(stopped, ElementsAre("d/2/gone (stream 5)"));
}

}  // namespace
}  // namespace zoriva
