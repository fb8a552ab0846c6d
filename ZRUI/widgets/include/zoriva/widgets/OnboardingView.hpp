// Onboarding's four pages: screen capture, the desk, the route into the
// meeting app, and the self test read live from the model. Back and Continue
// walk the pages; the self test's buttons finish or go back to the page of
// the first failed check.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "zoriva/ui/MeetingApp.hpp"
#include "zoriva/ui/OnboardingStep.hpp"
#include "zoriva/ui/SelfTest.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class OnboardingView : public QWidget {
public:
    OnboardingView(StageModel& model, QWidget* parent = nullptr);

    // Called by "Looks right, finish".
    std::function<void()> onFinish;

    void showStep(OnboardingStep step);
    OnboardingStep step() const { return m_step; }
    void setMeetingApp(MeetingApp app);
    MeetingApp meetingApp() const { return m_app; }

    QPushButton& backButton() { return *m_back; }
    QPushButton& nextButton() { return *m_next; }
    QPushButton& finishButton() { return *m_finish; }
    QPushButton& somethingWrongButton() { return *m_wrong; }
    // The recovery button of the self test's check `id`, null without one.
    QPushButton* recoveryButton(const std::string& id) const;

private:
    QWidget* permissionPage();
    QWidget* deskPage();
    QWidget* routePage();
    QWidget* selfTestPage();
    void refresh();
    void refreshRouteSteps();
    void refreshChecks();
    void recover(const SelfTestCheck::Recovery& recovery);

    StageModel& m_model;
    OnboardingStep m_step = OnboardingStep::permission;
    MeetingApp m_app = MeetingApp::meet;
    QStackedWidget* m_pages;
    QLabel* m_permissionStatus = nullptr;
    std::array<QPushButton*, 3> m_apps{};
    QVBoxLayout* m_routeSteps = nullptr;
    QVBoxLayout* m_checks = nullptr;
    std::vector<std::pair<std::string, QPushButton*>> m_recoveries;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_wrong;
    ModelObservation m_observation;
};

}  // namespace zoriva
