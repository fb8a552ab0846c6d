/*
 * Checks StageModel and PreviewFeed. StageModel stores a stage snapshot and its side state
 * (permission, routes, live-since time, HUD visibility, displays, notices). It tells observers
 * which Field changed and passes intents on to a send handler. PreviewFeed pushes preview surfaces
 * to layers it holds weakly. The fixture registers an observer that records each Field, so the
 * model tests compare the exact sequence of notifications.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Tiles.hpp"
#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/ui/PreviewFeed.hpp"
#include "zoriva/ui/StageModel.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using testing::tile;
using testing::unshared;
using Field = StageModel::Field;

// The observer is registered in the constructor, before any setter runs, so no change goes
// unrecorded.
struct StageModelTest : ::testing::Test {
    StageModelTest() {
        model.observe([this](Field field) { changes.push_back(field); });
    }
    StageModel model;
    std::vector<Field> changes;
};

// Setting a value equal to the current one never notifies. Unknown permission, a hidden HUD and
// empty notices are the starting values. Routes that differ only in the optional fourth member
// count as a change. Setting the live-since time and then clearing it counts twice. The nine
// recorded changes come from 19 calls.
TEST_F(StageModelTest, NotifiesOnlyWhenAValueReallyChanges) {
    StageSnapshot live;
    live.air = AirState::live;
    live.tiles = {tile("a", 1)};
    model.setSnapshot(live);
    model.setSnapshot(live);
    model.setPermission(PermissionState::unknown);  // the initial value
    model.setPermission(PermissionState::granted);
    model.setPermission(PermissionState::granted);
    model.setRoutes({{SinkKind::stageWindow, true, false}});
    model.setRoutes({{SinkKind::stageWindow, true, false}});
    model.setRoutes({{SinkKind::stageWindow, true, false, "Starting"}});
    model.setLiveSince(12.5);
    model.setLiveSince(12.5);
    model.setLiveSince(std::nullopt);
    model.setHUDVisible(false);
    model.setHUDVisible(true);
    DisplayDescriptor display;
    display.id = "a";
    model.setDisplays({display});
    model.setDisplays({display});
    model.setNotices({});
    model.setNotices({StageNotice::saveFailed});
    model.setNotices({StageNotice::saveFailed});

    EXPECT_THAT(changes, ElementsAre(Field::snapshot, Field::permission, Field::routes, Field::routes,
                                     Field::liveSince, Field::liveSince, Field::isHUDVisible,
                                     Field::displays, Field::notices));
    EXPECT_EQ(model.snapshot(), live);
    EXPECT_EQ(model.liveSince(), std::nullopt);
}

// Changing one field of one tile is enough to make the snapshot count as a change, so snapshots
// are compared deeply.
TEST_F(StageModelTest, ASnapshotDifferingInOneTileFieldIsAChange) {
    StageSnapshot snapshot;
    snapshot.tiles = {tile("a", 1), tile("b", 2, TileRole::context)};
    model.setSnapshot(snapshot);
    snapshot.tiles[1].pxPerPt = 0.8;
    model.setSnapshot(snapshot);
    EXPECT_THAT(changes, ElementsAre(Field::snapshot, Field::snapshot));
}

// An empty model counts zero. The held tile still counts as shared, so the count is 2 of 3.
TEST_F(StageModelTest, SharedCountCountsSharedTilesOnly) {
    EXPECT_EQ(model.sharedCount(), 0u);
    StageSnapshot snapshot;
    snapshot.tiles = {tile("a", 1), unshared("b", 2), tile("c", 3, TileRole::held)};
    model.setSnapshot(snapshot);
    EXPECT_EQ(model.sharedCount(), 2u);
}

// A send with no handler set is simply dropped. After that, intents reach the handler in the order
// they were sent.
TEST_F(StageModelTest, SendHandsIntentsToTheHandlerAndDropsThemWithoutOne) {
    model.send(intent::GoLive{});  // no handler yet: nothing to reach, nothing breaks
    std::vector<UserIntent> sent;
    model.setSendHandler([&](const UserIntent& intent) { sent.push_back(intent); });
    model.send(intent::GoLive{});
    model.send(intent::SetShared{"b", true});
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::GoLive{}}, UserIntent{intent::SetShared{"b", true}}));
}

// The first observer removes the second during the same notification, and the second is not called
// afterward. The fixture's own observer keeps receiving changes through both setter calls.
TEST_F(StageModelTest, AnObserverRemovedDuringANotificationIsNotCalledAgain) {
    StageModel::ObserverID second = 0;
    int secondCalls = 0;
    const auto first = model.observe([&](Field) { model.removeObserver(second); });
    second = model.observe([&](Field) { ++secondCalls; });
    model.setHUDVisible(true);
    EXPECT_EQ(secondCalls, 0);
    model.removeObserver(first);
    model.setHUDVisible(false);
    EXPECT_THAT(changes, ElementsAre(Field::isHUDVisible, Field::isHUDVisible));
}

// Records what the feed asks a layer to show, null meaning cleared.
struct RecordingLayer : PreviewLayer {
    // Records only the raw pointer, so entries are compared and never dereferenced.
    void setContents(std::shared_ptr<Surface> surface) override { shown.push_back(surface.get()); }
    bool isWatched() const override { return watched; }
    bool watched = false;
    std::vector<const Surface*> shown;
};

// Trace: early gets null on registration, since there is no frame yet, then first. late gets first
// right away because a frame exists. Presenting the same surface again clears every layer before
// resending it, so a layer sees new pixels in a reused surface. Presenting a different surface
// needs no clear.
TEST(PreviewFeed, ShowsTheLatestSurfaceOnEveryLayerAndClearsBeforeRepeatingOne) {
    PreviewFeed feed;
    const auto first = MemorySurface::make(4, 4);
    const auto second = MemorySurface::make(4, 4);
    auto early = std::make_shared<RecordingLayer>();
    feed.registerLayer(early);
    feed.present(first);
    auto late = std::make_shared<RecordingLayer>();
    feed.registerLayer(late);
    feed.present(first);  // the same surface again, with new pixels in it
    feed.present(second);

    EXPECT_TRUE(feed.hasFrame());
    EXPECT_EQ(feed.registeredLayerCount(), 2u);
    EXPECT_THAT(early->shown, ElementsAre(nullptr, first.get(), nullptr, first.get(), second.get()));
    EXPECT_THAT(late->shown, ElementsAre(first.get(), nullptr, first.get(), second.get()));

    // clear() drops the frame and sends null to every layer.
    feed.clear();
    EXPECT_FALSE(feed.hasFrame());
    EXPECT_EQ(late->shown.back(), nullptr);
    EXPECT_EQ(early->shown.back(), nullptr);
}

// Registering kept twice still counts one registration. Releasing the last owner of dropped
// removes it from the count, and an unregistered layer receives nothing more.
TEST(PreviewFeed, HoldsLayersWeaklyAndForgetsUnregisteredOnes) {
    PreviewFeed feed;
    auto kept = std::make_shared<RecordingLayer>();
    auto dropped = std::make_shared<RecordingLayer>();
    auto removed = std::make_shared<RecordingLayer>();
    feed.registerLayer(kept);
    feed.registerLayer(dropped);
    feed.registerLayer(removed);
    feed.registerLayer(kept);  // registering twice keeps one registration
    EXPECT_EQ(feed.registeredLayerCount(), 3u);

    dropped.reset();
    feed.unregisterLayer(removed);
    EXPECT_EQ(feed.registeredLayerCount(), 1u);

    feed.present(MemorySurface::make(2, 2));
    // kept gets null on each of its two registrations and then the surface, which makes three
    // entries.
    EXPECT_EQ(removed->shown.size(), 1u);  // only its first, empty, contents
    EXPECT_EQ(kept->shown.size(), 3u);
}

}  // namespace
}  // namespace zoriva
