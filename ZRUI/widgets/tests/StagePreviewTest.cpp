/*
 * Tests that StagePreview reads pixels from the feed's latest surface only when it needs to: once
 * per new picture, at the shown size in device pixels, and never while its window is not exposed.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QTest>
#include <QWindow>

#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/ui/PreviewFeed.hpp"
#include "zoriva/widgets/StagePreview.hpp"

namespace zoriva {
namespace {

// A preview whose reader notes every read and the size asked for.
class StagePreviewTest : public ::testing::Test {
protected:
    StagePreviewTest() {
        // The reader records the requested size and passes the read on to cpuPixels, so reads are
        // counted without changing the picture.
        preview.setPixelReader([this](const Surface& surface, QSize shown) {
            reads.push_back(shown);
            return StagePreview::cpuPixels(surface, shown);
        });
        preview.resize(320, 180);
    }

    void present() { feed.present(MemorySurface::make(1920, 1080)); }

    PreviewFeed feed;
    StagePreview preview{feed};
    std::vector<QSize> reads;
};

TEST_F(StagePreviewTest, ReadsEachPictureOnceAtTheSizeItIsShown) {
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    present();
    preview.refreshNow();
    preview.refreshNow();
    ASSERT_EQ(reads.size(), 1u) << "a picture already read is not read again";
    // The size is scaled by the device pixel ratio, so at a ratio of 2 a 320 by 180 preview reads
    // 640 by 360.
    EXPECT_EQ(reads[0], QSize(320, 180) * preview.devicePixelRatioF());
    EXPECT_FALSE(preview.picture().isNull());

    present();
    // A new picture together with a new size must give a second read at the new size.
    preview.resize(640, 360);
    preview.refreshNow();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1], QSize(640, 360) * preview.devicePixelRatioF());
}

TEST_F(StagePreviewTest, NothingIsReadWhileTheWindowIsNotOnScreen) {
    present();
    preview.refreshNow();
    EXPECT_TRUE(reads.empty()) << "never shown";

    preview.show();
    preview.hide();
    present();
    preview.refreshNow();
    EXPECT_TRUE(reads.empty()) << "hidden";

    preview.showMinimized();
    ASSERT_TRUE(preview.isVisible());
    // Minimised, the widget is visible but its window is not exposed, so this case tells
    // visibility and exposure apart.
    ASSERT_FALSE(preview.windowHandle()->isExposed());
    preview.refreshNow();
    EXPECT_TRUE(reads.empty()) << "minimised";
}

}  // namespace
}  // namespace zoriva
