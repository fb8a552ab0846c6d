/*
 * Drives the tray popover through a StageModel and checks what it shows and which intents it
 * sends. The fixture sends every intent into `sent` and gives the popover a clock that reads
 * `clock`, so the hold tests move time by hand instead of waiting. testing::stage fills the model
 * with a scene, routes, a live-since time and a preview picture. Each test then reads the popover
 * back through visibleWords, its buttons, its preview or its geometry. The image suite builds a
 * fresh model and popover for each appearance and compares each render with a stored golden image.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "GoldenImage.hpp"
#include "HoldTicks.hpp"
#include "Scenes.hpp"
#include "VisibleWords.hpp"
#include "zoriva/ui/AirAction.hpp"
#include "zoriva/ui/AirPresentation.hpp"
#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/LensWords.hpp"
#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/ui/NoticeWords.hpp"
#include "zoriva/ui/PermissionWords.hpp"
#include "zoriva/ui/PopoverWords.hpp"
#include "zoriva/ui/ZRFormat.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/Popover.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

class PopoverTest : public ::testing::Test {
protected:
    PopoverTest() {
        // Sets the handler before the popover is shown, so every intent the popover sends lands in
        // `sent`.
        model.setSendHandler([this](const UserIntent& intent) { sent.push_back(intent); });
        popover.show();
    }

    // Everything a presenter reads in the popover's controls for `air`.
    std::vector<std::string> controlWords(AirState air) const {
        // The follow sentence and the lens title come from the same snapshot the popover was
        // given, so the expected words track whatever scene the test staged.
        const StageSnapshot& snapshot = model.snapshot();
        const AirPresentation presentation = AirPresentation::resolve(air);
        std::vector<std::string> words{std::string(presentation.word),
                                       std::string(PopoverWords::previewTitle),
                                       std::string(PopoverWords::followTitle),
                                       std::string(title(snapshot.follow)),
                                       sentence(snapshot),
                                       std::string(PopoverWords::lensTitle),
                                       title(snapshot.lens),
                                       std::string(summary(snapshot.lens)),
                                       std::string(PopoverWords::hudSwitch),
                                       std::string(PopoverWords::openMainWindow),
                                       std::string(PopoverWords::quit),
                                       AirAction::primary(air).title};
        // The spoken word is expected in every state except live, and the escape title only when
        // the state has an escape action, so the expected set differs per state.
        if (air != AirState::live) words.emplace_back(presentation.spoken);
        // stage sets the live-since time to now minus 75 and the clock reads now, so a state that
        // shows its timer reads ZRFormat::timer(75).
        if (presentation.showsTimer) words.push_back(ZRFormat::timer(75));
        if (const auto escape = AirAction::escape(air)) words.push_back(escape->title);
        return words;
    }

    // Declared before popover, so the model already exists when the popover is built from it.
    StageModel model;
    std::vector<UserIntent> sent;
    // Starts at the same now that stage uses, so elapsed air time is exactly 75 seconds until a
    // test moves it.
    double clock = testing::now;
    // The lambda reads `clock` through this, so adding to `clock` moves the popover's time.
    Popover popover{model, [this] { return clock; }};
};

TEST_F(PopoverTest, ShowsTheControlsOfEachAirStateInItsOwnWords) {
    for (const AirState air : {AirState::slate, AirState::live, AirState::hold, AirState::panic}) {
        testing::stage(model, air);
        EXPECT_FALSE(popover.showsPermissionCard());
        // The unordered match makes the expected list exact, so any extra or missing visible text
        // fails for that state, and the state's number is printed on failure.
        EXPECT_THAT(testing::visibleWords(popover), UnorderedElementsAreArray(controlWords(air))) << int(air);
    }
}

TEST_F(PopoverTest, ShowsTheEnginesNoticesForAsLongAsTheyHold) {
    testing::stage(model, AirState::live);
    const std::string saving(NoticeWords::text(StageNotice::saveFailed));
    const std::string marks(NoticeWords::text(StageNotice::neverShareUnsure));
    model.setNotices({StageNotice::saveFailed, StageNotice::neverShareUnsure});
    // Two notices are shown as one text with a newline between them, so the check looks for the
    // joined string rather than for each line.
    EXPECT_THAT(testing::visibleWords(popover), ::testing::Contains(saving + "\n" + marks));
    model.setNotices({StageNotice::neverShareUnsure});
    EXPECT_THAT(testing::visibleWords(popover), ::testing::Contains(marks));
    // Removing a notice from the model must remove its text by the next read, with no call on the
    // popover.
    EXPECT_THAT(testing::visibleWords(popover), ::testing::Not(::testing::Contains(saving)));
    model.setNotices({});
    EXPECT_THAT(testing::visibleWords(popover), ::testing::Not(::testing::Contains(marks)));
}

TEST_F(PopoverTest, SaysWhyNothingReachesTheCall) {
    // Clearing the preview leaves the routes running, so the waiting-for-first-frame text must
    // appear exactly once.
    testing::stage(model, AirState::slate);
    model.preview().clear();
    auto words = testing::visibleWords(popover);
    EXPECT_EQ(std::count(words.begin(), words.end(), std::string(PopoverWords::waitingForFirstFrame)), 1);
    // routes(false) keeps the stage window but marks the virtual display as not running; the
    // no-output text then replaces the waiting text rather than joining it.
    model.setRoutes(testing::routes(false));
    words = testing::visibleWords(popover);
    EXPECT_EQ(std::count(words.begin(), words.end(), std::string(MainWindowWords::noOutputRunning)), 1);
    EXPECT_EQ(std::count(words.begin(), words.end(), std::string(PopoverWords::waitingForFirstFrame)), 0);
}

TEST_F(PopoverTest, WithoutScreenCaptureShowsOnlyThePermissionCard) {
    for (const AirState air : {AirState::slate, AirState::live}) {
        // With capture denied, both slate and live show nothing but the card: the visible words
        // must be exactly its five texts.
        testing::stage(model, air, PermissionState::denied);
        EXPECT_TRUE(popover.showsPermissionCard());
        EXPECT_THAT(testing::visibleWords(popover),
                    UnorderedElementsAreArray({std::string(PermissionWords::cardTitle),
                                               std::string(PermissionWords::cardExplanation),
                                               std::string(PermissionWords::cardInstruction),
                                               std::string(PermissionWords::allowButton),
                                               std::string(PermissionWords::settingsButton)}));
    }
    // Granting permission through the model alone is enough to drop the card.
    model.setPermission(PermissionState::granted);
    EXPECT_FALSE(popover.showsPermissionCard()) << "the card goes once capture works";
}

TEST_F(PopoverTest, GoingLiveTakesAHalfSecondHold) {
    testing::stage(model, AirState::slate);
    ActionButton& goLive = popover.airPanel().primaryButton();
    QTest::mousePress(&goLive, Qt::LeftButton);
    // A quarter second is half of the required hold, and pollHold compares the held time with the
    // clock before the release.
    clock += 0.25;
    goLive.pollHold();
    QTest::mouseRelease(&goLive, Qt::LeftButton);
    EXPECT_THAT(sent, IsEmpty()) << "a short press does nothing";

    QTest::mousePress(&goLive, Qt::LeftButton);
    // holdFor is handed the clock-advancing callback, so the button sees half a second pass while
    // it is pressed, and the intent must already be sent before the release that follows.
    testing::holdFor(goLive, 0.5, [this](double seconds) { clock += seconds; });
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::GoLive{}})) << "fires while still held";
    QTest::mouseRelease(&goLive, Qt::LeftButton);
    // The release after firing must not send a second intent.
    EXPECT_EQ(sent.size(), 1u) << "and only once";
}

TEST_F(PopoverTest, AHoldNeverFiresTheActionOfAStateThatIsGone) {
    testing::stage(model, AirState::slate);
    ActionButton& primary = popover.airPanel().primaryButton();
    QTest::mousePress(&primary, Qt::LeftButton);
    clock += 0.2;
    // The press starts in slate and panic replaces the snapshot 0.2 s in. Another 0.4 s brings the
    // hold to 0.6 s, past the half second, yet nothing may be sent because the action the hold
    // began with is gone.
    model.setSnapshot(testing::scene(AirState::panic));  // panic arrives mid-hold
    clock += 0.4;
    primary.pollHold();
    QTest::mouseRelease(&primary, Qt::LeftButton);
    EXPECT_THAT(sent, IsEmpty());
    // The button has already taken panic's action, so a fresh hold would restore.
    EXPECT_EQ(primary.action()->intent, UserIntent{intent::RestoreFromPanic{}});
}

TEST_F(PopoverTest, TheSpaceBarHoldsToo) {
    testing::stage(model, AirState::panic);
    ActionButton& restore = popover.airPanel().primaryButton();
    // Space starts a hold just as a mouse press does.
    QTest::keyPress(&restore, Qt::Key_Space);
    EXPECT_TRUE(restore.isHolding());
    // No pollHold is called here: the clock passes the half second, and the intent is expected
    // once the key is released.
    clock += 0.5;
    QTest::keyRelease(&restore, Qt::Key_Space);
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::RestoreFromPanic{}}));
}

TEST_F(PopoverTest, ControlsSendIntentsAndFollowTheModel) {
    testing::stage(model, AirState::live);
    // In live, a plain click with no hold sends GoToSlate.
    QTest::mouseClick(&popover.airPanel().primaryButton(), Qt::LeftButton);
    popover.hudSwitch().click();
    // The switch does not flip itself; its checked state follows only the model's HUD flag.
    EXPECT_FALSE(popover.hudSwitch().isChecked()) << "the switch waits for the model";
    model.setHUDVisible(true);
    EXPECT_TRUE(popover.hudSwitch().isChecked());
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::GoToSlate{}}, UserIntent{intent::ToggleHUD{}}));
}

TEST_F(PopoverTest, PopsUpBesideTheTrayIconInsideTheScreen) {
    testing::stage(model, AirState::slate);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The first anchor sits at the top and reaches 11 pixels past the right edge, so the popover
    // must open below it and stay inside; the second ends on the bottom edge at the left, so the
    // popover must open above it.
    const struct {
        QRect anchor;
        bool below;
    } cases[] = {
        {QRect(area.right() - 10, area.top(), 22, 22), true},      // top-right tray
        {QRect(area.left(), area.bottom() - 21, 22, 22), false},   // bottom-left tray
    };
    for (const auto& c : cases) {
        popover.popUp(c.anchor);
        const QRect placed = popover.frameGeometry();
        // Only a popover taller than the available area may fall outside it, since it cannot fit
        // there at all.
        EXPECT_TRUE(area.contains(placed) || placed.height() > area.height()) << placed.x() << "," << placed.y();
        if (c.below) {
            EXPECT_GT(placed.top(), c.anchor.bottom());
        } else {
            EXPECT_LT(placed.bottom(), c.anchor.top());
        }
        // Hiding between cases means each popUp starts from a hidden popover.
        popover.hide();
    }
}

TEST_F(PopoverTest, ThePreviewShowsTheLatestPictureAndClearsAtOnce) {
    testing::stage(model, AirState::live);
    popover.show();
    // The preview reads pixels only while its window is exposed, so the test waits for exposure
    // before refreshing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    popover.preview().refreshNow();
    const QImage shown = popover.preview().picture();
    ASSERT_FALSE(shown.isNull());
    // picture() fills the left three quarters with one colour and the rest with another. A quarter
    // of the way across lies in the first region and three pixels from the right edge lies in the
    // second. The bytes are stored blue, green, red, so the expected QColors list them in reverse.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 4, shown.height() / 2)), QColor(0x2B, 0x6D, 0xCB));
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 3, shown.height() / 2)), QColor(0xB9, 0x89, 0x18));
    model.preview().clear();
    // Clearing the feed must empty the shown picture at once, without a refresh.
    EXPECT_TRUE(popover.preview().picture().isNull());
    popover.hide();
}

// One golden-image case; its name forms both the image name and the gtest parameter name.
struct PopoverImage {
    const char* name;
    AirState air;
    PermissionState permission;
};

class PopoverImageTest : public ::testing::TestWithParam<PopoverImage> {};

TEST_P(PopoverImageTest, LooksAsItDidInBothAppearances) {
    // Each appearance gets its own model and popover, so the appearance is applied before the
    // first show and nothing carries over from the other run.
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        StageModel model;
        testing::stage(model, GetParam().air, GetParam().permission);
        // A fixed clock keeps the timer text, and so the rendering, the same on every run.
        Popover popover(model, [] { return testing::now; });
        applyAppearance(popover, appearance);
        popover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        popover.preview().refreshNow();
        // For example, the no-permission case in dark is compared against
        // popover-no-permission-dark.
        const std::string name = std::string("popover-") + GetParam().name +
                                 (appearance == Appearance::light ? "-light" : "-dark");
        EXPECT_TRUE(testing::matchesGolden(testing::render(popover), name));
        popover.hide();
    }
}

INSTANTIATE_TEST_SUITE_P(States, PopoverImageTest,
                         ::testing::Values(PopoverImage{"slate", AirState::slate, PermissionState::granted},
                                           PopoverImage{"live", AirState::live, PermissionState::granted},
                                           PopoverImage{"hold", AirState::hold, PermissionState::granted},
                                           PopoverImage{"panic", AirState::panic, PermissionState::granted},
                                           PopoverImage{"no-permission", AirState::slate, PermissionState::denied}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so the hyphen is erased and no-permission becomes
                             // nopermission.
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace zoriva
