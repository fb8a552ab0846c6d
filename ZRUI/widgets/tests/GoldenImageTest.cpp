/*
 * Tests matchesGolden against a temporary golden directory that holds one 100 x 50 card image,
 * written in SetUp. Each test passes its own GoldenPlaces, so nothing touches the project's
 * goldens, and then checks the failure directory to see which evidence files were written. The
 * update variable is cleared for each test and restored afterwards. That keeps the comparing tests
 * comparing even when the whole suite runs in update mode.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <QImage>
#include <QPainter>

#include "GoldenImage.hpp"
#include "zoriva/foundation/TemporaryDirectory.hpp"

namespace zoriva::testing {
namespace {

class GoldenImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These tests compare; a run that rewrites the project's goldens must not turn them into writes.
        if (const char* update = std::getenv("ZORIVA_UPDATE_GOLDENS")) savedUpdate = update;
        unsetenv("ZORIVA_UPDATE_GOLDENS");
        // Both directories sit under the temporary root, so each test starts with the card golden
        // and no failure directory.
        places = {root.path() / "golden", root.path() / "failures"};
        std::filesystem::create_directories(places.goldens);
        // ASSERT in SetUp stops the test when the golden can't be written, instead of letting
        // later comparisons fail for the wrong reason.
        ASSERT_TRUE(golden().save(QString::fromStdString((places.goldens / "card.png").string())));
    }
    void TearDown() override {
        // The variable is restored only when it was set before, so a test that sets it must unset
        // it itself.
        if (savedUpdate) setenv("ZORIVA_UPDATE_GOLDENS", savedUpdate->c_str(), 1);
    }

    // A 100 x 50 card: grey with a dark bar, enough structure to show a shifted or missing part.
    static QImage golden() {
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(QColor(200, 200, 200));
        QPainter painter(&image);
        painter.fillRect(10, 10, 60, 8, QColor(20, 20, 20));
        return image;
    }

    // Looks for a failure file named after the card golden; for example, wrote(".actual.png")
    // checks for failures/card.actual.png.
    bool wrote(const char* suffix) const { return std::filesystem::exists(places.failures / (std::string("card") + suffix)); }

    TemporaryDirectory root;
    GoldenPlaces places;
    std::optional<std::string> savedUpdate;
};

TEST_F(GoldenImageTest, TheSameImageMatchesAndWritesNothing) {
    EXPECT_TRUE(matchesGolden(golden(), "card", places));
    // A match must not even create the failure directory, because only writeFailure creates it.
    EXPECT_FALSE(std::filesystem::exists(places.failures));
}

TEST_F(GoldenImageTest, SmallDifferencesWithinTheToleranceMatch) {
    QImage nearly = golden();
    // Full red against grey 200 gives a distance of 200, over the channel limit, but one such
    // pixel stays under the allowed 2.5 of 5000.
    nearly.setPixel(0, 0, qRgb(255, 0, 0));            // one pixel of 5000 far off
    // A distance of 10 is within channel 16, so this pixel is not counted at all.
    nearly.setPixel(50, 40, qRgb(210, 190, 200));      // another a few levels off
    EXPECT_TRUE(matchesGolden(nearly, "card", places, {.channel = 16, .differingFraction = 5e-4}));
}

TEST_F(GoldenImageTest, AChangedRegionFailsAndWritesActualExpectedAndDifference) {
    QImage changed = golden();
    // The 30 x 8 bar at y 30 lies on plain grey, so all 240 of its pixels differ by 180.
    QPainter(&changed).fillRect(10, 30, 30, 8, QColor(20, 20, 20));
    const auto result = matchesGolden(changed, "card", places);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("240 pixels differ"), std::string::npos) << result.message();
    EXPECT_TRUE(wrote(".actual.png"));
    EXPECT_TRUE(wrote(".expected.png"));
    QImage difference(QString::fromStdString((places.failures / "card.difference.png").string()));
    ASSERT_EQ(difference.size(), QSize(100, 50));
    // Pixel (15,33) is inside the new bar: a distance of 180 gives red 255 and green 75.
    EXPECT_EQ(qRed(difference.pixel(15, 33)), 255);
    EXPECT_LT(qGreen(difference.pixel(15, 33)), 100) << "changed pixels show in red";
    // Pixel (80,33) is untouched grey, so its difference pixel is grey, with equal red and green.
    EXPECT_EQ(qRed(difference.pixel(80, 33)), qGreen(difference.pixel(80, 33))) << "unchanged pixels stay grey";
}

TEST_F(GoldenImageTest, ADifferentSizeFails) {
    // An image one row shorter reaches the size check rather than the pixel count.
    const auto result = matchesGolden(golden().copy(0, 0, 100, 49), "card", places);
    EXPECT_FALSE(result);
    EXPECT_TRUE(wrote(".actual.png"));
}

TEST_F(GoldenImageTest, AMissingGoldenFailsAndSaysHowToMakeIt) {
    // No nothing.png exists, so the missing-golden branch runs and still saves the actual image.
    const auto result = matchesGolden(golden(), "nothing", places);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("ZORIVA_UPDATE_GOLDENS=1"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(places.failures / "nothing.actual.png"));
}

TEST_F(GoldenImageTest, UpdatingWritesTheActualImageAsTheGolden) {
    QImage changed = golden();
    QPainter(&changed).fillRect(0, 0, 5, 5, QColor(0, 0, 255));
    setenv("ZORIVA_UPDATE_GOLDENS", "1", 1);
    const bool wroteGolden = matchesGolden(changed, "card", places);
    // Unset straight after the call, so the following matchesGolden calls compare against the new
    // golden.
    unsetenv("ZORIVA_UPDATE_GOLDENS");
    EXPECT_TRUE(wroteGolden);
    EXPECT_TRUE(matchesGolden(changed, "card", places));
    // The 5 x 5 blue square is 25 pixels at distance 200, well over the allowed 2.5, so the old
    // image no longer matches.
    EXPECT_FALSE(matchesGolden(golden(), "card", places));
}

}  // namespace
}  // namespace zoriva::testing
