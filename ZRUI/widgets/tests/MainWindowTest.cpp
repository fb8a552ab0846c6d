/*
 * Drives the main window through a StageModel whose send handler records every UserIntent. It
 * checks that the view shows the expected words in each air state, and that clicks, keys and menu
 * choices send intents only while they still apply. It also checks that switches wait for the
 * model, and that the key list records new combinations. expectedWords rebuilds the visible words
 * from the same word and presentation helpers the view uses. Golden images cover each air state in
 * both appearances.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTest>

#include "GoldenImage.hpp"
#include "HoldTicks.hpp"
#include "Scenes.hpp"
#include "VisibleWords.hpp"
#include "zoriva/control/HotkeyCenter.hpp"
#include "zoriva/ui/AirAction.hpp"
#include "zoriva/ui/AirPresentation.hpp"
#include "zoriva/ui/DeskMapMenu.hpp"
#include "zoriva/ui/DisplayRowPresentation.hpp"
#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/LayoutWords.hpp"
#include "zoriva/ui/LensWords.hpp"
#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/ui/NoticeWords.hpp"
#include "zoriva/ui/PermissionWords.hpp"
#include "zoriva/ui/RoutePresentation.hpp"
#include "zoriva/ui/ZRFormat.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/DeskMapView.hpp"
#include "zoriva/widgets/DisplayList.hpp"
#include "zoriva/widgets/KeymapEntries.hpp"
#include "zoriva/widgets/KeymapView.hpp"
#include "zoriva/widgets/LayoutSwitcher.hpp"
#include "zoriva/widgets/MainWindowController.hpp"
#include "zoriva/widgets/MainWindowView.hpp"
#include "zoriva/widgets/RouteList.hpp"
#include "zoriva/widgets/StagePreview.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// Two key list lines, the second with a conflict; they are shared by the words test, the recording
// test and the window images.
const std::vector<KeymapEntry> keys{
    {"Go live or back to the slate", "Ctrl+Alt+Return", std::nullopt},
    {"Show or hide the HUD", "Ctrl+Alt+`", "Taken by another application"},
};

// Every word the main window should show for the model's state, from ZRUI's texts.
std::vector<std::string> expectedWords(const StageModel& model, bool withKeys) {
    const StageSnapshot& snapshot = model.snapshot();
    const AirState air = snapshot.air;
    const AirPresentation presentation = AirPresentation::resolve(air);
    // The air word and the primary action title are always present. Live drops the spoken line,
    // the hold button shows only while live, and the panic button shows in every state but panic.
    std::vector<std::string> words{std::string(presentation.word), AirAction::primary(air).title};
    if (air != AirState::live) words.emplace_back(presentation.spoken);
    // The timer is expected to show ZRFormat's text for 75 seconds, so the staged scene must
    // report that time.
    if (presentation.showsTimer) words.push_back(ZRFormat::timer(75));
    if (const auto escape = AirAction::escape(air)) words.push_back(escape->title);
    if (air == AirState::live) words.emplace_back(MainWindowWords::holdButton);
    if (air != AirState::panic) words.emplace_back(MainWindowWords::panicButton);
    // The permission card's five texts are expected only while permission is not granted.
    if (model.permission() != PermissionState::granted) {
        for (const auto word : {PermissionWords::cardTitle, PermissionWords::cardExplanation,
                                PermissionWords::cardInstruction, PermissionWords::allowButton,
                                PermissionWords::settingsButton}) {
            words.emplace_back(word);
        }
    }
    words.emplace_back(MainWindowWords::previewTitle(air));
    words.emplace_back(MainWindowWords::displaysTitle);
    for (const DisplayTile& tile : snapshot.tiles) {
        const auto row = DisplayRowPresentation::resolve(tile, air);
        // Each display row adds its number, name, status and share button title, plus the
        // readability and blank texts when present.
        words.insert(words.end(), {row.number, row.name, row.status, row.share.title});
        if (row.readability) words.push_back(row.readability->text);
        if (row.blank) words.push_back(row.blank->title);
    }
    words.emplace_back(MainWindowWords::layoutTitle);
    // All five layout titles are listed, but only the current layout's summary.
    for (const auto layout : {LayoutKind::desk, LayoutKind::spotlight, LayoutKind::split, LayoutKind::inset,
                              LayoutKind::solo}) {
        words.emplace_back(title(layout));
    }
    words.emplace_back(summary(snapshot.layout));
    words.emplace_back(MainWindowWords::liftTitle);
    words.insert(words.end(), {std::string(MainWindowWords::lensTitle), title(snapshot.lens),
                               std::string(summary(snapshot.lens))});
    words.insert(words.end(), {std::string(MainWindowWords::followTitle), std::string(title(snapshot.follow)),
                               sentence(snapshot)});
    words.emplace_back(MainWindowWords::outputsTitle);
    for (const RouteStatus& route : model.routes()) {
        words.insert(words.end(), {std::string(RoutePresentation::title(route.kind)),
                                   std::string(RoutePresentation::summary(route.kind)),
                                   RoutePresentation::status(route)});
    }
    // slateCode is dereferenced, so the staged snapshot must carry a slate code.
    words.insert(words.end(), {std::string(MainWindowWords::slateCodeTitle), *snapshot.slateCode});
    // The keys section is built from the fixed keys list, so callers passing true must first have
    // given the view that list.
    if (withKeys) {
        words.emplace_back(MainWindowWords::keysTitle);
        for (const KeymapEntry& entry : keys) {
            words.insert(words.end(), {entry.title, entry.keys});
            if (entry.conflict) words.push_back(*entry.conflict);
        }
    }
    return words;
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        model.setSendHandler([this](const UserIntent& intent) { sent.push_back(intent); });
        // Staging comes before the resize, so the height hint is taken with the live desk already
        // shown.
        testing::stage(model, AirState::live);
        view.resize(900, view.sizeHint().height());
        view.show();
    }

    // Returns the centre of a display's rectangle in map coordinates, e.g. x 10, y 20, width 100,
    // height 60 gives (60, 50). Without a rectangle it returns (-1, -1).
    QPointF centreOf(const char* id) {
        const auto rect = view.deskMap().layout().rect(DisplayID(id));
        return rect ? QPointF(rect->x + rect->width / 2, rect->y + rect->height / 2) : QPointF(-1, -1);
    }

    // Replaces only the tiles and keeps the rest of the current snapshot.
    void setTiles(const std::vector<DisplayTile>& tiles) {
        StageSnapshot snapshot = model.snapshot();
        snapshot.tiles = tiles;
        model.setSnapshot(snapshot);
    }

    StageModel model;
    std::vector<UserIntent> sent;
    // The view reads time through the lambda below, so tests move time by adding to clock. clock
    // is declared before view, so it is initialised before the view can read it.
    double clock = testing::now;
    MainWindowView view{model, [this] { return clock; }};
};

TEST_F(MainWindowTest, ShowsEverySectionInZRUIsWords) {
    view.setKeymap(keys);
    // Permission stays granted for all four air states, so no card shows; the denied case follows
    // the loop.
    for (const AirState air : {AirState::slate, AirState::live, AirState::hold, AirState::panic}) {
        testing::stage(model, air);
        EXPECT_FALSE(view.showsPermissionCard());
        EXPECT_THAT(testing::visibleWords(view), UnorderedElementsAreArray(expectedWords(model, true))) << int(air);
    }
    testing::stage(model, AirState::slate, PermissionState::denied);
    EXPECT_TRUE(view.showsPermissionCard());
    EXPECT_THAT(testing::visibleWords(view), UnorderedElementsAreArray(expectedWords(model, true)));
}

TEST_F(MainWindowTest, ShowsTheEnginesNoticesForAsLongAsTheyHold) {
    testing::stage(model, AirState::live);
    const std::string saving(NoticeWords::text(StageNotice::saveFailed));
    const std::string marks(NoticeWords::text(StageNotice::neverShareUnsure));
    model.setNotices({StageNotice::saveFailed, StageNotice::neverShareUnsure});
    // Two notices show as one text, joined by a newline in the order given. Dropping one leaves
    // only the other, and an empty list shows neither.
    EXPECT_THAT(testing::visibleWords(view), ::testing::Contains(saving + "\n" + marks));
    model.setNotices({StageNotice::neverShareUnsure});
    EXPECT_THAT(testing::visibleWords(view), ::testing::Contains(marks));
    EXPECT_THAT(testing::visibleWords(view), ::testing::Not(::testing::Contains(saving)));
    model.setNotices({});
    EXPECT_THAT(testing::visibleWords(view), ::testing::Not(::testing::Contains(marks)));
}

TEST_F(MainWindowTest, ClicksOnTheDeskMapFollowTheDisplayKeyRules) {
    auto tiles = testing::deskTiles(AirState::live);
    // Tile three is turned off while live. A plain click on it must do nothing; an Alt-click
    // shares it.
    tiles[2] = testing::display("three", 3, TileRole::off, tiles[2].deskFrame);  // unshared while live
    setTiles(tiles);
    DeskMapView& map = view.deskMap();
    QTest::mouseClick(&map, Qt::LeftButton, {}, centreOf("one").toPoint());
    QTest::mouseClick(&map, Qt::LeftButton, {}, centreOf("three").toPoint());  // nothing while live
    QTest::mouseClick(&map, Qt::LeftButton, Qt::AltModifier, centreOf("three").toPoint());
    // Display four is never shared, so neither a plain click nor an Alt-click on it sends
    // anything; only two intents are expected.
    QTest::mouseClick(&map, Qt::LeftButton, {}, centreOf("four").toPoint());   // never shared
    QTest::mouseClick(&map, Qt::LeftButton, Qt::AltModifier, centreOf("four").toPoint());
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::Spotlight{DisplayID("one")}},
                                  UserIntent{intent::SetShared{DisplayID("three"), true}}));
}

TEST_F(MainWindowTest, TheKeyboardReachesEveryDisplayOnTheMap) {
    DeskMapView& map = view.deskMap();
    map.setFocus();
    // Right from no focus lands on display one. Return spotlights it, and Alt+Return on display
    // two unshares it. Two Lefts from two go past one and wrap to four.
    QTest::keyClick(&map, Qt::Key_Right);
    EXPECT_EQ(map.focusedDisplay(), DisplayID("one"));
    QTest::keyClick(&map, Qt::Key_Return);
    QTest::keyClick(&map, Qt::Key_Right);
    QTest::keyClick(&map, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(&map, Qt::Key_Left);
    QTest::keyClick(&map, Qt::Key_Left);
    EXPECT_EQ(map.focusedDisplay(), DisplayID("four")) << "wraps around";
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::Spotlight{DisplayID("one")}},
                                  UserIntent{intent::SetShared{DisplayID("two"), false}}));
}

TEST_F(MainWindowTest, AMenuChoiceActsOnlyOnTheDisplayAsItIsNow) {
    DeskMapView& map = view.deskMap();
    // Each menu is built first, then meanwhile changes the model, then an item is triggered by its
    // title. An item must act only if it still fits the display's current state.
    const auto choose = [&](const char* id, const std::string& title, const std::function<void()>& meanwhile) {
        // menuAt hands the menu over, so the unique_ptr deletes it when choose returns.
        std::unique_ptr<QMenu> menu(map.menuAt(centreOf(id)));
        ASSERT_NE(menu, nullptr);
        meanwhile();
        for (QAction* action : menu->actions()) {
            // Items are matched by their exact text, so these titles must equal the menu's words.
            if (action->text().toStdString() == title) action->trigger();
        }
    };
    // Offered while display 1 was shared; it was marked never-share meanwhile.
    choose("one", "Never Share This Display", [&] {
        auto tiles = model.snapshot().tiles;
        tiles[0].isNeverShare = true;
        setTiles(tiles);
    });
    // Display 3 was unplugged while its menu was open.
    choose("three", "Remove From the Share", [&] {
        auto tiles = model.snapshot().tiles;
        // Erasing index 2 removes display three before its menu item is triggered.
        tiles.erase(tiles.begin() + 2);
        setTiles(tiles);
    });
    // Both stale choices sent nothing; the same choice on an unchanged display two must still
    // send.
    EXPECT_THAT(sent, IsEmpty());
    choose("two", "Never Share This Display", [] {});
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::SetNeverShare{DisplayID("two"), true}}));
}

TEST_F(MainWindowTest, DisplayRowsFollowTheDesk) {
    DisplayList& rows = view.displays();
    EXPECT_EQ(rows.rowCount(), 4u);
    auto tiles = model.snapshot().tiles;
    tiles[0].isBlanked = true;
    setTiles(tiles);
    ActionButton& reveal = rows.row(DisplayID("one"))->blankButton();
    // Blanking display one turns its blank button into a reveal that needs a hold, so a plain
    // click sends nothing.
    EXPECT_TRUE(reveal.action()->requiresHold);
    QTest::mouseClick(&reveal, Qt::LeftButton);
    EXPECT_THAT(sent, IsEmpty()) << "revealing takes a hold";

    // A hold starts and a quarter second passes, then display one is unplugged. Its row goes, the
    // count drops to 3, and the unfinished hold never sends.
    QTest::mousePress(&reveal, Qt::LeftButton);
    clock += 0.25;
    tiles.erase(tiles.begin());  // unplugged mid-hold
    setTiles(tiles);
    EXPECT_EQ(rows.row(DisplayID("one")), nullptr);
    EXPECT_EQ(rows.rowCount(), 3u);

    // Only this share click shows up in sent, which proves the hold on the removed row never
    // completed.
    QTest::mouseClick(&rows.row(DisplayID("two"))->shareButton(), Qt::LeftButton);
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::SetShared{DisplayID("two"), false}}));
}

TEST_F(MainWindowTest, SwitchesAskAndWaitForTheModel) {
    LayoutSwitcher& layouts = view.layoutSwitcher();
    // Each click sends an intent but leaves the control showing the model's state. Spotlight stays
    // checked, lift stays on and the stage window route stays off until a new snapshot arrives.
    layouts.segment(LayoutKind::split).click();
    EXPECT_TRUE(layouts.segment(LayoutKind::spotlight).isChecked());
    EXPECT_FALSE(layouts.segment(LayoutKind::split).isChecked());
    layouts.liftSwitch().click();
    EXPECT_TRUE(layouts.liftSwitch().isChecked());
    QCheckBox* stageWindow = view.routes().routeSwitch(SinkKind::stageWindow);
    ASSERT_NE(stageWindow, nullptr);
    stageWindow->click();
    EXPECT_FALSE(stageWindow->isChecked());
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::SetLayout{LayoutKind::split}},
                                  UserIntent{intent::SetDeskLift{false}},
                                  UserIntent{intent::SetRoute{SinkKind::stageWindow, true}}));
    // Once the model reports the split layout, its segment becomes checked.
    StageSnapshot snapshot = model.snapshot();
    snapshot.layout = LayoutKind::split;
    model.setSnapshot(snapshot);
    EXPECT_TRUE(layouts.segment(LayoutKind::split).isChecked());
}

TEST_F(MainWindowTest, HoldingPanicForHalfASecondSendsPanic) {
    ActionButton& panic = view.airPanel().panicButton();
    QTest::mousePress(&panic, Qt::LeftButton);
    // holdFor advances the view's clock through the callback while the button is held. Half a
    // second of held time yields exactly one Panic.
    testing::holdFor(panic, 0.5, [this](double seconds) { clock += seconds; });
    QTest::mouseRelease(&panic, Qt::LeftButton);
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::Panic{}}));
}

TEST_F(MainWindowTest, TheKeyListRecordsTheNextCombinationForTheClickedLine) {
    view.setKeymap(keys);
    std::vector<std::pair<std::size_t, KeyCombination>> recorded;
    std::vector<bool> recording;
    KeymapView& list = view.keymap();
    // recording logs each start and stop of recording. record gets the line index and combination
    // and returns refusal words, or nullopt to keep them; here only F1 is refused.
    list.setRecorder({.recording = [&](bool on) { recording.push_back(on); },
                      .record = [&](std::size_t index, const KeyCombination& combination) -> std::optional<std::string> {
                          recorded.emplace_back(index, combination);
                          if (combination.key == KeyCode::f1) return "Ctrl+Alt+F1 not kept: taken by the system";
                          return std::nullopt;
                      }});
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

    QTest::mouseClick(list.keysButton(1), Qt::LeftButton);
    EXPECT_EQ(list.recordingLine(), 1u);
    EXPECT_THAT(testing::visibleWords(list), ::testing::Contains(std::string(MainWindowWords::keysRecording)));
    QTest::keyClick(&list, Qt::Key_Control, Qt::ControlModifier);  // a modifier alone is not a combination
    EXPECT_EQ(list.recordingLine(), 1u);
    // Shift+1 arrives as Key_Exclam but is recorded as KeyCode::one with Shift among the
    // modifiers, and recording ends.
    QTest::keyClick(&list, Qt::Key_Exclam, ctrlAlt | Qt::ShiftModifier);  // Shift+1 on a US keyboard
    EXPECT_EQ(list.recordingLine(), std::nullopt);

    QTest::mouseClick(list.keysButton(0), Qt::LeftButton);
    QTest::keyClick(&list, Qt::Key_F1, ctrlAlt);
    // The refusal words show in the list after F1 is refused.
    EXPECT_THAT(testing::visibleWords(list), ::testing::Contains("Ctrl+Alt+F1 not kept: taken by the system"));

    // Clicking a keys button again clears the earlier refusal words.
    QTest::mouseClick(list.keysButton(0), Qt::LeftButton);
    EXPECT_THAT(testing::visibleWords(list), ::testing::Not(::testing::Contains("Ctrl+Alt+F1 not kept: taken by the system")));
    // Escape ends recording without calling record, so recorded holds only two entries.
    QTest::keyClick(&list, Qt::Key_Escape);  // keeps the keys

    const auto ctrlAltShift = HotkeyModifiers::control | HotkeyModifiers::option | HotkeyModifiers::shift;
    EXPECT_THAT(recorded, ElementsAre(std::pair<std::size_t, KeyCombination>{1, {KeyCode::one, ctrlAltShift}},
                                      std::pair<std::size_t, KeyCombination>{
                                          0, {KeyCode::f1, HotkeyModifiers::control | HotkeyModifiers::option}}));
    // Three recordings, each started and stopped, give six calls alternating true and false. No
    // intent is sent throughout.
    EXPECT_THAT(recording, ElementsAre(true, false, true, false, true, false)) << "hotkeys rest only while recording";
    EXPECT_THAT(sent, IsEmpty());
}

// The last thirteen default keys, one the system keeps, one shared with
// another application, and a refused change on the scene 1 line.
TEST(KeymapImage, ConflictsAndARefusalInTheWarningColour) {
    // Takes defaults 28 to 40, thirteen bindings, so the defaults list must hold at least 41
    // entries.
    const std::vector<HotkeyBinding> bindings(HotkeyCenter::defaultBindings().begin() + 28,
                                              HotkeyCenter::defaultBindings().begin() + 41);
    // The second binding is taken by the system and not registered; the fourth is shared with
    // another application but still registered.
    const std::vector<HotkeyConflict> conflicts{
        {bindings[1], conflict::SystemShortcut{}, false},
        {bindings[3], conflict::OtherApplication{}, true},
    };
    KeymapView list;
    list.setEntries(keymapEntries(bindings, conflicts));
    list.setRecorder({.record = [](std::size_t, const KeyCombination&) -> std::optional<std::string> {
        return refusalWords({HotkeyBinding(KeyCode::f2, HotkeyModifiers::control | HotkeyModifiers::option,
                                           intent::ToggleHold{}),
                             conflict::SystemShortcut{}, false});
    }});
    applyAppearance(list, Appearance::light);
    list.resize(560, list.sizeHint().height());
    list.show();
    QTest::mouseClick(list.keysButton(8), Qt::LeftButton);
    QTest::keyClick(&list, Qt::Key_F2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(testing::matchesGolden(testing::render(list, 560), "keymap-conflicts-light"));
}

TEST(MainWindowController, BringForwardShowsTheWindowAndClosingOnlyHidesIt) {
    StageModel model;
    MainWindowController controller(model, [] { return testing::now; });
    EXPECT_FALSE(controller.isVisible());
    controller.bringForward();
    EXPECT_TRUE(controller.isVisible());
    // bringForward shows the window; closing only hides it, so it can be shown again.
    EXPECT_EQ(controller.window().windowTitle(), "Zoriva");
    controller.window().close();
    EXPECT_FALSE(controller.isVisible());
    controller.bringForward();
    EXPECT_TRUE(controller.isVisible());
}

struct WindowImage {
    const char* name;
    AirState air;
    PermissionState permission;
};

class MainWindowImageTest : public ::testing::TestWithParam<WindowImage> {};

TEST_P(MainWindowImageTest, LooksAsItDidInBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        StageModel model;
        testing::stage(model, GetParam().air, GetParam().permission);
        MainWindowView view(model, [] { return testing::now; });
        view.setKeymap(keys);
        applyAppearance(view, appearance);
        view.resize(900, view.sizeHint().height());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // refreshNow updates the preview before the render, so the grab includes a current
        // preview.
        view.preview().refreshNow();
        const std::string name = std::string("main-window-") + GetParam().name +
                                 (appearance == Appearance::light ? "-light" : "-dark");
        EXPECT_TRUE(testing::matchesGolden(testing::render(view, 900), name));
    }
}

INSTANTIATE_TEST_SUITE_P(States, MainWindowImageTest,
                         ::testing::Values(WindowImage{"slate", AirState::slate, PermissionState::granted},
                                           WindowImage{"live", AirState::live, PermissionState::granted},
                                           WindowImage{"hold", AirState::hold, PermissionState::granted},
                                           WindowImage{"panic", AirState::panic, PermissionState::granted},
                                           WindowImage{"no-permission", AirState::slate, PermissionState::denied}),
                         [](const auto& info) {
                             // Test names drop the hyphens, since gtest parameter names may hold
                             // only letters, digits and underscores.
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

TEST(DeskMapImage, AnEmptyDeskSaysItIsLooking) {
    StageModel model;
    DeskMapView map(model);
    applyAppearance(map, Appearance::light);
    map.resize(300, 140);
    // A model with no desk gives the map no items, so the image shows its empty state.
    EXPECT_TRUE(map.layout().items.empty());
    EXPECT_TRUE(testing::matchesGolden(map.grab().toImage(), "desk-map-empty-light"));
}

}  // namespace
}  // namespace zoriva
