/*
 * Tests the follow and lens menus built from a snapshot, and the SettingPicker widget that shows
 * one of them. followMenu and lensMenu turn a StageSnapshot into choices, a current index and a
 * line of text. The picker takes one of them as its Reader and sends the chosen choice's intent
 * through the model. It then rebuilds its combo box and line from each new snapshot rather than
 * from its own selection.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include "Scenes.hpp"
#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/LensWords.hpp"
#include "zoriva/ui/PopoverWords.hpp"
#include "zoriva/widgets/SettingPicker.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starts from the live scene so that only the follow and lens settings vary between cases.
StageSnapshot withSettings(FollowKind follow, LensSetting lens) {
    StageSnapshot snapshot = testing::scene(AirState::live);
    snapshot.follow = follow;
    snapshot.lens = lens;
    return snapshot;
}

std::vector<std::string> titles(const SettingMenu& menu) {
    std::vector<std::string> titles;
    for (const SettingChoice& choice : menu.choices) titles.push_back(choice.title);
    return titles;
}

TEST(SettingMenus, OfferEveryChoiceAndMarkTheCurrentOne) {
    const SettingMenu follow = followMenu(withSettings(FollowKind::cursor, lens::Auto{}));
    EXPECT_THAT(titles(follow), ElementsAre("Off", "Actions", "Cursor", "Window"));
    // Cursor is the third title, so its index is 2.
    EXPECT_EQ(follow.current, 2u);
    EXPECT_EQ(follow.choices[3].intent, UserIntent{intent::SetFollow{FollowKind::window}});
    EXPECT_EQ(follow.line, std::string(sentence(FollowKind::cursor)));

    const SettingMenu lens = lensMenu(withSettings(FollowKind::off, lens::Zoom{2}));
    EXPECT_THAT(titles(lens), ElementsAre("Off", "Auto", "Window", "1.5×", "2×", "3×"));
    // Zoom{2} matches the 2× step at index 4.
    EXPECT_EQ(lens.current, 4u);
    EXPECT_EQ(lens.choices[1].intent, UserIntent{intent::SetLens{lens::Auto{}}});
    EXPECT_EQ(lens.line, std::string(summary(LensSetting{lens::Zoom{2}})));
}

TEST(SettingMenus, ALockedSpotlightIsNamedUnderTheFollowMenu) {
    StageSnapshot snapshot = withSettings(FollowKind::actions, lens::Auto{});
    // With the spotlight locked, the line is built from the whole snapshot and must differ from
    // the plain follow sentence.
    snapshot.isSpotlightLocked = true;
    EXPECT_EQ(followMenu(snapshot).line, sentence(snapshot));
    EXPECT_NE(followMenu(snapshot).line, std::string(sentence(FollowKind::actions)));
}

TEST(SettingMenus, AZoomFactorThatIsNotAStepStaysVisibleAsItself) {
    const SettingMenu menu = lensMenu(withSettings(FollowKind::off, lens::Zoom{2.5}));
    // A factor of 2.5 matches no step, so it is appended after 3× and made current at index 6.
    EXPECT_THAT(titles(menu), ElementsAre("Off", "Auto", "Window", "1.5×", "2×", "3×", "2.5×"));
    EXPECT_EQ(menu.current, 6u);
}

struct PickerCase {
    const char* name;
    // Holds followMenu or lensMenu, so one test body covers both menus.
    SettingPicker::Reader read;
    // Actions and Auto both sit at index 1, so one step down lands on Cursor in the follow menu
    // and on Window in the lens menu.
    UserIntent afterOneStepDown;  // from the scene's Actions and Auto
};

class SettingPickerTest : public ::testing::TestWithParam<PickerCase> {
protected:
    SettingPickerTest() {
        model.setSnapshot(withSettings(FollowKind::actions, lens::Auto{}));
        model.setSendHandler([this](const UserIntent& intent) { sent.push_back(intent); });
    }

    StageModel model;
    std::vector<UserIntent> sent;
};

TEST_P(SettingPickerTest, ChoosingSendsTheIntentAndTheMenuWaitsForTheModel) {
    SettingPicker picker(model, "Setting", GetParam().read);
    const SettingMenu before = GetParam().read(model.snapshot());
    EXPECT_EQ(picker.menu().currentIndex(), int(before.current));

    // A key press on the combo box counts as a user choice and sends exactly one intent.
    QTest::keyClick(&picker.menu(), Qt::Key_Down);
    EXPECT_THAT(sent, ElementsAre(GetParam().afterOneStepDown));

    // The engine answers with a snapshot; a hotkey may change it the same way.
    model.setSnapshot(withSettings(FollowKind::window, lens::Zoom{3}));
    const SettingMenu after = GetParam().read(model.snapshot());
    EXPECT_EQ(picker.menu().currentIndex(), int(after.current));
    EXPECT_EQ(picker.menu().currentText().toStdString(), after.choices[after.current].title);
    EXPECT_EQ(picker.line().text().toStdString(), after.line);
    // Redrawing from the model must not count as a choice, so the number of sent intents stays at
    // one.
    EXPECT_EQ(sent.size(), 1u) << "following the model sends nothing";
}

INSTANTIATE_TEST_SUITE_P(
    FollowAndLens, SettingPickerTest,
    ::testing::Values(PickerCase{"follow", followMenu, intent::SetFollow{FollowKind::cursor}},
                      PickerCase{"lens", lensMenu, intent::SetLens{lens::Window{}}}),
    [](const ::testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zoriva
