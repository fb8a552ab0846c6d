// Owns onboarding's window, "Welcome to Zoriva", and the flags that say
// whether it has been shown and finished.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/OnboardingView.hpp"

namespace zoriva {

class OnboardingController {
public:
    // `model` and `settings` must outlive the controller.
    OnboardingController(StageModel& model, SettingsStore& settings);
    ~OnboardingController();
    OnboardingController(const OnboardingController&) = delete;
    OnboardingController& operator=(const OnboardingController&) = delete;

    // Runs when onboarding ends, finished or closed by hand.
    std::function<void()> onFinish;

    bool hasCompleted() const;
    // Shows onboarding on the first launch and whenever screen capture is
    // not possible; answers whether it showed.
    bool showAtLaunchIfNeeded();
    void show();
    // Records onboarding as finished, closes the window and calls onFinish.
    void finish();
    bool isVisible() const;

    QWidget& window() { return *m_window; }
    OnboardingView& view() { return *m_view; }

private:
    class CloseWatch;

    StageModel& m_model;
    SettingsStore& m_settings;
    std::unique_ptr<QWidget> m_window;
    OnboardingView* m_view;
    std::unique_ptr<CloseWatch> m_closeWatch;
    bool m_finishing = false;
};

}  // namespace zoriva
