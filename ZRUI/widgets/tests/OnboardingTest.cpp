/*
 * Tests the onboarding window, which walks through four steps: permission, desk, route and
 * self-test. expectedWords rebuilds every word a step should show from the shared word and
 * presentation helpers. The fixture records sent intents and counts onFinish calls. Further tests
 * cover how the self-test leads back to what failed, finishing versus closing by hand, when
 * onboarding shows at launch, and golden images of each step in both appearances.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include "GoldenImage.hpp"
#include "Scenes.hpp"
#include "VisibleWords.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/ui/OnboardingFlags.hpp"
#include "zoriva/ui/OnboardingWords.hpp"
#include "zoriva/ui/PermissionWords.hpp"
#include "zoriva/ui/RoutePresentation.hpp"
#include "zoriva/ui/SelfTest.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/OnboardingController.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

std::vector<std::string> navigationWords(OnboardingStep step) {
    std::vector<std::string> words;
    // Every step but permission has Back. The self-test swaps Next for Something Wrong and Finish.
    if (step != OnboardingStep::permission) words.emplace_back(OnboardingWords::back);
    if (step == OnboardingStep::selfTest) {
        words.insert(words.end(), {std::string(OnboardingWords::somethingWrong), std::string(OnboardingWords::finish)});
    } else {
        words.emplace_back(OnboardingWords::next);
    }
    return words;
}

// Every word a step shows, from ZRUI's texts.
std::vector<std::string> expectedWords(const StageModel& model, OnboardingStep step, MeetingApp app) {
    std::vector<std::string> words = navigationWords(step);
    words.emplace_back(OnboardingWords::heading(step));
    switch (step) {
        case OnboardingStep::permission:
            // The status line follows the model's permission; the promises and both buttons follow
            // it.
            words.emplace_back(PermissionWords::stepStatus(model.permission()));
            for (const auto promise : PermissionWords::promises) words.emplace_back(promise);
            words.insert(words.end(), {std::string(PermissionWords::allowButton),
                                       std::string(PermissionWords::settingsButton)});
            break;
        case OnboardingStep::desk:
            words.insert(words.end(), {std::string(OnboardingWords::deskExplanation),
                                       std::string(OnboardingWords::deskInstruction)});
            break;
        case OnboardingStep::route: {
            words.emplace_back(OnboardingWords::meetingAppTitle);
            // All three meeting apps are listed whichever one is chosen.
            for (const auto each : {MeetingApp::meet, MeetingApp::discord, MeetingApp::faceTime}) {
                words.emplace_back(shortTitle(each));
            }
            words.insert(words.end(), {std::string(OnboardingWords::routeExplanation),
                                       std::string(OnboardingWords::routeAdvice)});
            for (const RouteStatus& route : model.routes()) {
                words.insert(words.end(), {std::string(RoutePresentation::title(route.kind)),
                                           std::string(RoutePresentation::summary(route.kind)),
                                           RoutePresentation::status(route)});
            }
            // Instructions follow the preferred route, or the virtual display when there is none.
            // They are numbered from 1, so two instructions add "1" and "2" before their texts.
            const auto running = RoutePresentation::preferred(model.routes());
            int number = 1;
            for (const auto instruction : RoutePresentation::steps(app, running ? running->kind : SinkKind::virtualDisplay)) {
                words.insert(words.end(), {std::to_string(number++), std::string(instruction)});
            }
            break;
        }
        case OnboardingStep::selfTest: {
            words.emplace_back(OnboardingWords::selfTestIntro);
            int number = 1;
            // Checks are numbered from 1. A check's detail and recovery title appear only when
            // present.
            for (const SelfTestCheck& check :
                 SelfTest::checks(model.snapshot(), model.permission(), model.routes(), app)) {
                words.insert(words.end(), {std::to_string(number++), check.title});
                if (!check.detail.empty()) words.push_back(check.detail);
                if (check.recovery) words.push_back(check.recovery->title);
            }
            break;
        }
    }
    return words;
}

class OnboardingTest : public ::testing::Test {
protected:
    OnboardingTest() {
        model.setSendHandler([this](const UserIntent& intent) { sent.push_back(intent); });
        testing::stage(model, AirState::slate);
        // finished counts onFinish calls, so each test can check whether the window reported once.
        onboarding.onFinish = [this] { ++finished; };
    }

    OnboardingView& view() { return onboarding.view(); }

    StageModel model;
    MemorySettingsStore settings;
    std::vector<UserIntent> sent;
    int finished = 0;
    // Declared after model and settings, which it takes, so both are initialised first.
    OnboardingController onboarding{model, settings};
};

TEST_F(OnboardingTest, EachStepShowsItsWords) {
    // Both permissions are covered, since the permission status and the self-test checks change
    // with it.
    for (const PermissionState permission : {PermissionState::granted, PermissionState::denied}) {
        model.setPermission(permission);
        for (const auto step : {OnboardingStep::permission, OnboardingStep::desk, OnboardingStep::route,
                                OnboardingStep::selfTest}) {
            view().showStep(step);
            EXPECT_THAT(testing::visibleWords(view()), UnorderedElementsAreArray(expectedWords(model, step, MeetingApp::meet)))
                << int(step);
        }
    }
    view().showStep(OnboardingStep::route);
    // Choosing Discord must update the route step's words to the Discord version.
    view().setMeetingApp(MeetingApp::discord);
    EXPECT_THAT(testing::visibleWords(view()),
                UnorderedElementsAreArray(expectedWords(model, OnboardingStep::route, MeetingApp::discord)));
    EXPECT_EQ(onboarding.window().windowTitle().toStdString(), OnboardingWords::windowTitle);
}

TEST_F(OnboardingTest, TheSelfTestFollowsTheModelAndLeadsBackToWhatFailed) {
    view().showStep(OnboardingStep::selfTest);
    // With the output check failing, Something Wrong leads to the route step.
    model.setRoutes(testing::routes(false));  // output check fails
    view().somethingWrongButton().click();
    EXPECT_EQ(view().step(), OnboardingStep::route);

    view().showStep(OnboardingStep::selfTest);
    // With permission denied as well, permission becomes the first failure. Its recovery button
    // opens the screen recording settings, and Something Wrong now leads to the permission step.
    model.setPermission(PermissionState::denied);  // the first failure now is permission
    QPushButton* recovery = view().recoveryButton("permission");
    ASSERT_NE(recovery, nullptr);
    recovery->click();
    EXPECT_THAT(sent, ElementsAre(UserIntent{intent::OpenScreenRecordingSettings{}}));
    view().somethingWrongButton().click();
    EXPECT_EQ(view().step(), OnboardingStep::permission);
}

TEST_F(OnboardingTest, FinishingMarksItDoneClosesAndReports) {
    onboarding.show();
    view().showStep(OnboardingStep::selfTest);
    // Finish marks onboarding completed, hides the window and calls onFinish exactly once.
    view().finishButton().click();
    EXPECT_TRUE(onboarding.hasCompleted());
    EXPECT_FALSE(onboarding.isVisible());
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingTest, ClosingByHandReportsWithoutMarkingItDone) {
    onboarding.show();
    // Closing by hand still calls onFinish but leaves onboarding unmarked.
    onboarding.window().close();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(onboarding.hasCompleted());
}

TEST_F(OnboardingTest, ShowsAtLaunchTheFirstTimeAndWheneverCaptureIsOff) {
    // Onboarding shows the first time. Once shown, with permission granted, it stays hidden even
    // though never completed. After completion it shows again when permission is denied.
    EXPECT_TRUE(onboarding.showAtLaunchIfNeeded());
    EXPECT_TRUE(onboarding.isVisible());
    onboarding.window().hide();
    EXPECT_FALSE(onboarding.showAtLaunchIfNeeded()) << "shown once, capture works";
    OnboardingFlags::markCompleted(settings);
    model.setPermission(PermissionState::denied);
    EXPECT_TRUE(onboarding.showAtLaunchIfNeeded()) << "finished before, but capture is off";
}

struct StepImage {
    const char* name;
    OnboardingStep step;
    PermissionState permission;
};

class OnboardingImageTest : public ::testing::TestWithParam<StepImage> {};

TEST_P(OnboardingImageTest, LooksAsItDidInBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        StageModel model;
        testing::stage(model, AirState::slate, GetParam().permission);
        OnboardingView view(model);
        view.showStep(GetParam().step);
        applyAppearance(view, appearance);
        const std::string name = std::string("onboarding-") + GetParam().name +
                                 (appearance == Appearance::light ? "-light" : "-dark");
        // Each step is sized to 640 by 560 before the grab, so every image has the same size.
        view.resize(640, 560);
        EXPECT_TRUE(testing::matchesGolden(view.grab().toImage(), name));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OnboardingImageTest,
    ::testing::Values(StepImage{"permission", OnboardingStep::permission, PermissionState::granted},
                      StepImage{"permission-off", OnboardingStep::permission, PermissionState::denied},
                      StepImage{"desk", OnboardingStep::desk, PermissionState::granted},
                      StepImage{"route", OnboardingStep::route, PermissionState::granted},
                      StepImage{"self-test", OnboardingStep::selfTest, PermissionState::granted},
                      StepImage{"self-test-off", OnboardingStep::selfTest, PermissionState::denied}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Hyphens are removed, since gtest parameter names may hold only letters, digits and
        // underscores.
        std::erase(name, '-');
        return name;
    });

}  // namespace
}  // namespace zoriva
