/*
 * Checks the tray icon's drawing and its tooltip. The image test draws each icon state at several
 * sizes and samples single pixels at positions taken from MenuBarIcon's layout. The tray test
 * stages each state into a model and reads the tooltip and icon that TrayItem derives from it.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "Scenes.hpp"
#include "zoriva/ui/MenuBarIcon.hpp"
#include "zoriva/widgets/MenuBarIconImage.hpp"
#include "zoriva/widgets/TrayItem.hpp"

namespace zoriva {
namespace {

bool inked(const QImage& image, const Rect& rect) {
    // Samples only the centre pixel of the rectangle; alpha above 200 counts as inked.
    const QRgb pixel = image.pixel(int(rect.x + rect.width / 2), int(rect.y + rect.height / 2));
    return qAlpha(pixel) > 200;
}

bool clear(const QImage& image, const Rect& rect) {
    // Alpha below 100 counts as clear, and values from 100 to 200 are neither, so a half-covered
    // centre fails both checks.
    return qAlpha(image.pixel(int(rect.x + rect.width / 2), int(rect.y + rect.height / 2))) < 100;
}

// Each state must be told from the others by its drawing alone: a tray
// shows one colour, so shape is all there is.
TEST(MenuBarIconImage, EachStateDrawsItsOwnMarks) {
    // The layout is recomputed for each size, so every check samples where that size places the
    // mark.
    for (const int size : {18, 22, 32}) {
        const auto layout = MenuBarIcon::Geometry::layout({double(size), double(size)});
        const QColor ink(Qt::black);
        const QImage idle = menuBarIconImage(MenuBarIcon::Idle{}, size, ink);
        const QImage live = menuBarIconImage(MenuBarIcon::Live{2}, size, ink);
        const QImage hold = menuBarIconImage(MenuBarIcon::Hold{2}, size, ink);
        const QImage attention = menuBarIconImage(MenuBarIcon::NeedsAttention{}, size, ink);
        ASSERT_EQ(idle.size(), QSize(size, size));

        EXPECT_TRUE(clear(idle, layout.litPane)) << size;
        EXPECT_TRUE(inked(live, layout.litPane)) << size;
        EXPECT_TRUE(inked(hold, layout.pauseBars[0]) && inked(hold, layout.pauseBars[1])) << size;
        EXPECT_TRUE(clear(live, layout.attentionBar) && clear(idle, layout.attentionBar)) << size;
        EXPECT_TRUE(inked(attention, layout.attentionBar)) << size;
        for (const QImage* image : {&idle, &live, &hold, &attention}) {
            // At one pixel in from the pane's corner, the rail must be more than faintly opaque in
            // every state.
            EXPECT_GT(qAlpha(image->pixel(int(layout.upperRailPane.x + 1), int(layout.upperRailPane.y + 1))), 100)
                << "the rail is always drawn";
        }
    }
}

TEST(TrayItem, TheTooltipIsTheAccessibleLabelOfTheState) {
    StageModel model;
    TrayItem tray(model, [] { return testing::now; });
    // Live and hold count 3 displays because, outside slate, the scene shares three of its four
    // tiles. Denied permission overrides the live state.
    const struct {
        AirState air;
        PermissionState permission;
        QString expected;
    } cases[] = {
        {AirState::slate, PermissionState::granted, "Zoriva, ready"},
        {AirState::live, PermissionState::granted, "Zoriva, live with 3 displays"},
        {AirState::hold, PermissionState::granted, "Zoriva, on hold with 3 displays"},
        {AirState::panic, PermissionState::granted, "Zoriva, panic, everything blanked"},
        {AirState::live, PermissionState::denied, "Zoriva, needs setup"},
    };
    for (const auto& c : cases) {
        testing::stage(model, c.air, c.permission);
        EXPECT_EQ(tray.icon().toolTip(), c.expected);
        // Every state must also give the tray a non-null icon.
        EXPECT_FALSE(tray.icon().icon().isNull());
    }
}

}  // namespace
}  // namespace zoriva
