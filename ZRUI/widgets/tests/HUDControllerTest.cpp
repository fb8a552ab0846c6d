/*
 * Tests HUDController's panel: where it first appears, how the presenter's moves are saved to
 * settings and reused, how saved places are clamped to the screen, when it fades, and how the
 * model's visibility flag and the toggle intent show and hide it. Every test builds a controller
 * on the fixture's model, settings and scheduler with reduced motion on. Time moves only when the
 * fixture's scheduler is advanced. Pointer events are delivered directly with
 * QApplication::sendEvent, so no real mouse is needed.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "DirectorFixture.hpp"
#include "zoriva/ui/HUDPlacement.hpp"
#include "zoriva/widgets/DirectorSurfaces.hpp"
#include "zoriva/widgets/HUDController.hpp"
#include "zoriva/widgets/HUDPanel.hpp"

namespace zoriva {
namespace {

using testing::DirectorFixture;

class HUDControllerTest : public DirectorFixture {
protected:
    // Every test starts from the three-display snapshot in the live state.
    HUDControllerTest() { model.setSnapshot(testing::threeDisplays(AirState::live)); }

    // Tests compare panel positions with the edges of the primary screen's available rectangle.
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    HUDOptions stillOptions() {
        // reducesMotion always answers true and no shortcuts are bound.
        return {.reducesMotion = [] { return true; }, .shortcuts = {}};
    }

    // Enter needs a QEnterEvent carrying positions; Leave and any other type go as a plain QEvent.
    static void pointer(QWidget& panel, QEvent::Type type) {
        if (type == QEvent::Enter) {
            QEnterEvent event(QPointF(5, 5), QPointF(5, 5), panel.mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(&panel, &event);
        } else {
            QEvent event(type);
            QApplication::sendEvent(&panel, &event);
        }
    }
};

TEST_F(HUDControllerTest, FirstShowSitsAtTheMainScreensBottomCentreWithoutSavingIt) {
    HUDController hud(model, settings, scheduler, stillOptions());
    hud.show();
    ASSERT_NE(hud.panel(), nullptr);
    const QSize size = hud.panel()->size();
    // The expected point comes from HUDPlacement::resolve with no saved point, the panel's size
    // and the screen rectangle, so the test doesn't hardcode the bottom-centre arithmetic.
    const Point expected = HUDPlacement::resolve(std::nullopt, {double(size.width()), double(size.height())}, {},
                                                 {double(screen().x()), double(screen().y()),
                                                  double(screen().width()), double(screen().height())});
    EXPECT_EQ(hud.panel()->pos(), QPoint(int(expected.x), int(expected.y)));
    // Showing at the default place must leave nothing saved.
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), std::nullopt);
    EXPECT_TRUE(model.isHUDVisible());
    EXPECT_EQ(hud.panel()->windowTitle(), QStringLiteral("Zoriva director HUD"));
}

TEST_F(HUDControllerTest, ThePresentersMoveIsSavedAndTheNextShowReturnsThere) {
    {
        HUDController hud(model, settings, scheduler, stillOptions());
        hud.show();
        hud.panel()->move(40, 60);
        // A programmatic move is saved at once, before the controller is destroyed.
        EXPECT_EQ(HUDPlacement::savedTopLeft(settings), (Point{40, 60}));
    }
    HUDController again(model, settings, scheduler, stillOptions());
    again.show();
    EXPECT_EQ(again.panel()->pos(), QPoint(40, 60));
}

TEST_F(HUDControllerTest, DraggingTheBackgroundMovesThePanelAndSavesWhereItLands) {
    HUDController hud(model, settings, scheduler, stillOptions());
    hud.show();
    HUDPanel& panel = *hud.panel();
    const QPoint start = panel.pos();
    const QPoint grab(6, 6);  // the content's margin, outside every control
    QWidget* background = panel.childAt(grab);
    // The grab point must land on the view itself, not on a control, or the press would go to a
    // button.
    ASSERT_EQ(background, hud.view());
    const auto mouse = [&](QEvent::Type type, QPoint offset) {
        const QPointF global = QPointF(start + grab + offset);
        // The local position stays at the grab point while the global position moves; the release
        // carries no held buttons.
        QMouseEvent event(type, QPointF(background->mapFrom(&panel, grab)), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(background, &event);
    };
    mouse(QEvent::MouseButtonPress, {});
    mouse(QEvent::MouseMove, {-100, -50});
    mouse(QEvent::MouseButtonRelease, {-100, -50});
    // The panel moves by exactly the pointer's travel, and the landing point is saved.
    EXPECT_EQ(panel.pos(), start - QPoint(100, 50));
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), (Point{double(start.x() - 100), double(start.y() - 50)}));
}

TEST_F(HUDControllerTest, ASavedPlaceHalfOffTheScreenIsPulledInsideAndOneOnAGoneScreenFallsBack) {
    // A saved x 20 pixels left of the screen's right edge puts most of the panel off screen.
    HUDPlacement::saveTopLeft(settings, {double(screen().right()) - 20, 100});
    HUDController hud(model, settings, scheduler, stillOptions());
    hud.show();
    // The panel's right edge ends 8 pixels inside the screen's right edge, while y stays at 100.
    EXPECT_EQ(hud.panel()->x() + hud.panel()->width(), screen().x() + screen().width() - 8);
    EXPECT_EQ(hud.panel()->y(), 100);
    // Clamping is the application's move: the presenter's point stays saved.
    EXPECT_EQ(HUDPlacement::savedTopLeft(settings), (Point{double(screen().right()) - 20, 100}));

    hud.hide();
    // A point 4000 pixels past the right edge lies on no screen, so the default place is used: the
    // panel's bottom edge sits 72 pixels above the screen's bottom.
    HUDPlacement::saveTopLeft(settings, {double(screen().right()) + 4000, 100});
    hud.show();
    EXPECT_EQ(hud.panel()->y() + hud.panel()->height(), screen().y() + screen().height() - 72);
}

TEST_F(HUDControllerTest, FadesFourSecondsAfterThePointerLeavesAndNeverWhileItRests) {
    HUDController hud(model, settings, scheduler, stillOptions());
    hud.show();
    pointer(*hud.panel(), QEvent::Enter);
    // While the pointer rests over the panel, a full minute passes without any fading.
    scheduler.advance(60);
    EXPECT_DOUBLE_EQ(hud.panel()->windowOpacity(), 1.0);

    pointer(*hud.panel(), QEvent::Leave);
    // 3.9 s after the pointer leaves, the panel is still opaque; another 0.2 s passes the
    // four-second mark, and the opacity is already about 0.35 with reduced motion on.
    scheduler.advance(3.9);
    EXPECT_DOUBLE_EQ(hud.panel()->windowOpacity(), 1.0);
    scheduler.advance(0.2);
    EXPECT_NEAR(hud.panel()->windowOpacity(), 0.35, 0.01);

    pointer(*hud.panel(), QEvent::Enter);
    // Re-entering restores full opacity at once.
    EXPECT_DOUBLE_EQ(hud.panel()->windowOpacity(), 1.0);
}

TEST_F(HUDControllerTest, TheModelsFlagAndTheToggleIntentShowAndHideThePanel) {
    DirectorSurfaces surfaces(model, settings, scheduler, stillOptions());
    // No panel exists until the model asks for the HUD.
    EXPECT_EQ(surfaces.hud().panel(), nullptr);
    model.setHUDVisible(true);
    ASSERT_NE(surfaces.hud().panel(), nullptr);
    EXPECT_TRUE(surfaces.hud().panel()->isVisible());

    // The surfaces handle the toggle, which hides the panel and clears the model's flag;
    // ToggleFollow is not theirs, so handle returns false.
    EXPECT_TRUE(surfaces.handle(intent::ToggleHUD{}));
    EXPECT_FALSE(surfaces.hud().panel()->isVisible());
    EXPECT_FALSE(model.isHUDVisible());
    EXPECT_FALSE(surfaces.handle(intent::ToggleFollow{}));

    surfaces.hud().panel()->show();
    surfaces.hud().panel()->close();  // the window manager's close only hides it
    // Closing the window must also clear the model's flag.
    EXPECT_FALSE(surfaces.hud().isVisible());
    EXPECT_FALSE(model.isHUDVisible());
}

}  // namespace
}  // namespace zoriva
