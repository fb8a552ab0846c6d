/*
 * Tests HUDView inside a shown HUDPanel. It checks that each air state matches its golden image
 * and shows only words from the shared presentation helpers, and that every control sends the
 * right intent for the right gesture. Each test starts in the slate state. setAir and
 * model.setSnapshot change what the view shows, and the fixture's sent list records the intents in
 * order. Hold gestures use holdFor, which advances the fixture's scheduler in 16 ms steps and
 * polls the button after each, so hold thresholds are tested in simulated time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QMenu>
#include <QToolButton>

#include "DirectorFixture.hpp"
#include "GoldenImage.hpp"
#include "HoldTicks.hpp"
#include "zoriva/ui/AirAction.hpp"
#include "zoriva/ui/AirPresentation.hpp"
#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/HUDWords.hpp"
#include "zoriva/ui/LayoutWords.hpp"
#include "zoriva/ui/LensWords.hpp"
#include "zoriva/ui/ReadabilityPresentation.hpp"
#include "zoriva/ui/ZRFormat.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/ActionButton.hpp"
#include "zoriva/widgets/HUDDisplayKey.hpp"
#include "zoriva/widgets/HUDPanel.hpp"
#include "zoriva/widgets/HUDView.hpp"

namespace zoriva {
namespace {

using testing::DirectorFixture;
using testing::threeDisplays;

class HUDViewTest : public DirectorFixture {
protected:
    HUDViewTest() {
        // The snapshot is set before the view is built, so the view starts in slate.
        model.setSnapshot(threeDisplays(AirState::slate));
        view = new HUDView(model, scheduler);
        // The panel takes the view, so the raw pointer is valid only while the panel lives.
        panel = std::make_unique<HUDPanel>(view);
        panel->show();
    }

    // at throws for an index past the last key, so asking for a missing key fails the test instead
    // of reading past the end.
    HUDDisplayKey& key(std::size_t index) const { return *view->keys().at(index); }

    HUDView* view = nullptr;  // owned by the panel
    std::unique_ptr<HUDPanel> panel;
};

// The words each air state shows, built from the shared presentation words.
std::vector<std::string> expectedTexts(AirState air, const StageSnapshot& snapshot, double onAirSeconds) {
    // The words always present are the air word, the primary action, the three control titles, the
    // snapshot's current choices and the display numbers 1 to 3.
    const AirPresentation presentation = AirPresentation::resolve(air);
    std::vector<std::string> texts{std::string(presentation.word), AirAction::primary(air).title,
                                   std::string(HUDWords::layoutTitle), std::string(HUDWords::lensTitle),
                                   std::string(HUDWords::followTitle), std::string(title(snapshot.layout)),
                                   title(snapshot.lens), std::string(title(snapshot.follow)), "1", "2", "3"};
    // The escape action, the timer and the readability note are added only when the air state, and
    // for readability the spotlight tile, produce them.
    if (const auto escape = AirAction::escape(air)) texts.push_back(escape->title);
    if (presentation.showsTimer) texts.push_back(ZRFormat::timer(onAirSeconds));
    if (const auto readability = ReadabilityPresentation::resolve(*snapshot.spotlightTile(), air)) {
        texts.push_back(readability->text);
    }
    // Sorted, so the order of the additions above doesn't matter.
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(HUDViewTest, EachAirStateLooksAsExpectedAndShowsOnlyTheSharedWords) {
    for (const AirState air : allCases<AirState>()) {
        SCOPED_TRACE(rawValue(air));
        model.setSnapshot(threeDisplays(air));
        // Live and hold start at 25; with the fixture's clock at 100, which the timer test also
        // relies on, the on-air time is the 75 passed below.
        model.setLiveSince(air == AirState::live || air == AirState::hold ? std::optional<double>(25) : std::nullopt);
        EXPECT_EQ(testing::visibleTexts(*panel), expectedTexts(air, model.snapshot(), 75));
        // Each state has its own golden, named hud- followed by the state's raw value.
        EXPECT_TRUE(testing::matchesGolden(testing::render(*panel), "hud-" + std::string(rawValue(air))));
    }
}

TEST_F(HUDViewTest, KeepsItsDarkLookOnALightOrDarkDesktop) {
    model.setSnapshot(threeDisplays(AirState::live));
    model.setLiveSince(25);
    // The desktop palette is saved and restored after the loop, so later tests see the original.
    const QPalette desktop = QApplication::palette();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QWidget sample;
        applyAppearance(sample, appearance);
        // Both appearances must match the same hud-live golden, so the application palette must
        // not change the HUD's look.
        QApplication::setPalette(sample.palette());
        EXPECT_TRUE(testing::matchesGolden(testing::render(*panel), "hud-live")) << int(appearance);
    }
    QApplication::setPalette(desktop);
}

TEST_F(HUDViewTest, TheOnAirTimerCountsFromLiveSince) {
    model.setSnapshot(threeDisplays(AirState::live));
    // Live since 100 - 3599.5 gives 3599.5 seconds at clock 100, shown in whole seconds as 59:59.
    model.setLiveSince(100 - 3599.5);
    const auto timer = [&] {
        for (const std::string& text : testing::visibleTexts(*panel)) {
            // The timer is the only visible text that contains a colon.
            if (text.find(':') != std::string::npos) return text;
        }
        return std::string();
    };
    EXPECT_EQ(timer(), "59:59");
    // One more second makes 3600.5, which crosses the hour, so an hours field appears.
    scheduler.advance(1);
    EXPECT_EQ(timer(), "1:00:00");
}

TEST_F(HUDViewTest, GoingLiveTakesAFullHoldAndAStrayClickDoesNothing) {
    ActionButton& goLive = view->primaryButton();
    // A plain click, even followed by two seconds and a poll, is not a hold.
    testing::click(goLive);
    scheduler.advance(2);
    goLive.pollHold();
    EXPECT_TRUE(sent.empty());

    testing::press(goLive);
    const auto advance = [this](double seconds) { scheduler.advance(seconds); };
    // 0.45 s is 29 ticks (0.464 s) and still short of the hold; 0.1 s more adds 7 ticks (0.112 s)
    // and passes it, so GoLive is sent exactly once.
    testing::holdFor(goLive, 0.45, advance);
    EXPECT_TRUE(sent.empty());
    testing::holdFor(goLive, 0.1, advance);
    EXPECT_EQ(sent, (std::vector<UserIntent>{intent::GoLive{}}));
    testing::release(view->primaryButton());
    // Releasing after the hold fired sends nothing more.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(HUDViewTest, APanicDuringAHoldDropsTheHoldInsteadOfFiringAnything) {
    testing::press(view->primaryButton());
    scheduler.advance(0.3);
    // The state changes mid-hold; the 0.8 s total exceeds the 0.576 s that fired GoLive above, yet
    // the poll and release must still send nothing.
    setAir(AirState::panic);
    scheduler.advance(0.5);
    view->primaryButton().pollHold();
    testing::release(view->primaryButton());
    EXPECT_TRUE(sent.empty());
    // The primary button's title switches to the panic state's action.
    EXPECT_EQ(view->primaryButton().text().toStdString(), AirAction::primary(AirState::panic).title);
}

TEST_F(HUDViewTest, PanicIsOneClickAndRestoringFromItTakesTheHold) {
    setAir(AirState::live);
    // While live, panic needs only a click.
    testing::click(view->panicButton());
    EXPECT_EQ(sent, (std::vector<UserIntent>{intent::Panic{}}));
    EXPECT_EQ(view->panicButton().accessibleName().toStdString(), HUDWords::panicTitle);

    sent.clear();
    setAir(AirState::panic);
    EXPECT_EQ(view->panicButton().accessibleName().toStdString(), HUDWords::restoreTitle);
    EXPECT_EQ(view->panicButton().toolTip().toStdString(), HUDWords::restoreHelp);
    // In panic the same button needs a hold: a click sends nothing, while 0.5 s (32 ticks, 0.512
    // s) sends RestoreFromPanic.
    testing::click(view->panicButton());
    EXPECT_TRUE(sent.empty());
    testing::press(view->panicButton());
    testing::holdFor(view->panicButton(), 0.5, [this](double seconds) { scheduler.advance(seconds); });
    EXPECT_EQ(sent, (std::vector<UserIntent>{intent::RestoreFromPanic{}}));
}

TEST_F(HUDViewTest, HoldFreezesWhileLiveAndResumesWhileHeld) {
    setAir(AirState::slate);
    // Hold is disabled in slate.
    EXPECT_FALSE(view->holdButton().isEnabled());
    setAir(AirState::live);
    testing::click(view->holdButton());
    setAir(AirState::hold);
    EXPECT_EQ(view->holdButton().accessibleName().toStdString(), HUDWords::resumeTitle);
    testing::click(view->holdButton());
    // Live sends SetHold true; in hold the same button reads as Resume and sends SetHold false.
    EXPECT_EQ(sent, (std::vector<UserIntent>{intent::SetHold{true}, intent::SetHold{false}}));
}

TEST_F(HUDViewTest, DisplayKeysActOnTheDisplayAsItIsAtTheClick) {
    setAir(AirState::live);
    const struct {
        const char* what;
        std::size_t key;
        Qt::KeyboardModifiers modifiers;
        std::vector<UserIntent> expected;
    } cases[] = {
        {"click on the spotlight", 0, Qt::NoModifier, {intent::Spotlight{"left"}}},
        {"click on context", 1, Qt::NoModifier, {intent::Spotlight{"middle"}}},
        {"Alt-click on context", 1, Qt::AltModifier, {intent::SetShared{"middle", false}}},
        {"click on never-share", 2, Qt::NoModifier, {}},
        {"Alt-click on never-share", 2, Qt::AltModifier, {}},
    };
    // Keys 0, 1 and 2 are the left spotlight, the middle context display and a never-share
    // display; a plain click spotlights, Alt-click on context removes it from the share, and
    // never-share ignores both.
    for (const auto& c : cases) {
        sent.clear();
        testing::click(key(c.key), c.modifiers);
        EXPECT_EQ(sent, c.expected) << c.what;
    }

    // Removed by a hotkey a moment before the click: a plain click no longer adds it while live.
    StageSnapshot snapshot = model.snapshot();
    // Key 1's display becomes unshared and off before the click, as after a hotkey.
    snapshot.tiles[1].isShared = false;
    snapshot.tiles[1].role = TileRole::off;
    model.setSnapshot(snapshot);
    sent.clear();
    testing::click(key(1));
    EXPECT_TRUE(sent.empty());
}

TEST_F(HUDViewTest, AKeyMenuOpenWhenItsDisplayIsUnpluggedDoesNothing) {
    QMenu* menu = view->keyMenu("middle");
    // The middle display's menu has four actions; the second removes it from the share.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[1]->text().toStdString(), HUDWords::removeFromShare);

    StageSnapshot snapshot = model.snapshot();
    // Unplugging the middle display removes it from the snapshot while its menu still exists.
    snapshot.tiles.erase(snapshot.tiles.begin() + 1);
    model.setSnapshot(snapshot);
    // The stale action must send nothing, and the view is left with two keys.
    menu->actions()[1]->trigger();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(view->keys().size(), 2u);
    // The test deletes the menu that keyMenu returned.
    delete menu;
}

TEST_F(HUDViewTest, MenusOfferTheSharedWordsAndSendTheChoice) {
    QMenu& layouts = *view->layoutButton().menu();
    // The menu is read only after aboutToShow is emitted by hand, as a real opening would emit it.
    Q_EMIT layouts.aboutToShow();
    ASSERT_EQ(layouts.actions().size(), 5);
    EXPECT_EQ(layouts.actions()[2]->text().toStdString(), title(LayoutKind::split));
    EXPECT_EQ(layouts.actions()[2]->toolTip().toStdString(), summary(LayoutKind::split));
    EXPECT_TRUE(layouts.actions()[1]->isChecked());
    layouts.actions()[2]->trigger();

    QMenu& lenses = *view->lensButton().menu();
    Q_EMIT lenses.aboutToShow();
    ASSERT_EQ(lenses.actions().size(), 6);
    // Index 4 is the 2× zoom step.
    EXPECT_EQ(lenses.actions()[4]->text(), QStringLiteral("2×"));
    lenses.actions()[4]->trigger();
    view->lensButton().click();  // Auto is on: the toggle turns the Lens off

    EXPECT_EQ(sent, (std::vector<UserIntent>{intent::SetLayout{LayoutKind::split}, intent::SetLens{lens::Zoom{2}},
                                             intent::SetLens{lens::Off{}}}));

    // A factor that is not a step, loaded from an older choice, is offered and checked as itself.
    StageSnapshot snapshot = model.snapshot();
    // 2.5 is not one of the offered steps.
    snapshot.lens = lens::Zoom{2.5};
    model.setSnapshot(snapshot);
    Q_EMIT lenses.aboutToShow();
    // Showing again adds a seventh entry for 2.5× and checks it.
    ASSERT_EQ(lenses.actions().size(), 7);
    EXPECT_EQ(lenses.actions()[6]->text(), QStringLiteral("2.5×"));
    EXPECT_TRUE(lenses.actions()[6]->isChecked());
}

TEST_F(HUDViewTest, ALockedSpotlightReadsLockedAndTheFollowControlUnlocksIt) {
    StageSnapshot snapshot = model.snapshot();
    snapshot.isSpotlightLocked = true;
    model.setSnapshot(snapshot);
    // A locked spotlight replaces the follow title, and the tool tip is the snapshot's sentence.
    EXPECT_EQ(view->followButton().text().toStdString(), HUDWords::spotlightLocked);
    EXPECT_EQ(view->followButton().toolTip().toStdString(), sentence(snapshot));

    QMenu& follow = *view->followButton().menu();
    Q_EMIT follow.aboutToShow();
    EXPECT_EQ(follow.actions()[0]->text().toStdString(), HUDWords::unlockSpotlight);
    follow.actions()[0]->trigger();
    // The menu's first action and a plain click on the button both unlock, so SetSpotlightLocked
    // false is sent twice.
    view->followButton().click();
    EXPECT_EQ(sent, (std::vector<UserIntent>{intent::SetSpotlightLocked{false}, intent::SetSpotlightLocked{false}}));
}

TEST_F(HUDViewTest, KeyHelpNamesTheBoundShortcuts) {
    // The lookup binds only SpotlightNumber intents; every other intent has no shortcut.
    view->setShortcutLookup([](const UserIntent& intent) -> std::optional<std::string> {
        if (const auto* spotlight = std::get_if<intent::SpotlightNumber>(&intent)) {
            return "Ctrl+Alt+" + std::to_string(spotlight->number);
        }
        return std::nullopt;
    });
    // Key 1 is display 2, so the lookup gives Ctrl+Alt+2, which appears as the tool tip's last
    // line.
    EXPECT_EQ(key(1).toolTip().toStdString(),
              "Monitor middle\nSpotlight display 2. Alt-click to remove it\nSpotlight: Ctrl+Alt+2");
}

}  // namespace
}  // namespace zoriva
