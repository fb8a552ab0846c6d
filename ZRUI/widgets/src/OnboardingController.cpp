/*
 * Owns the top-level onboarding window that holds an OnboardingView, shows it at launch when the
 * stored flags call for it, and reports the end of onboarding through onFinish. Finishing through
 * the view marks completion in settings and then closes the window. Closing the window by hand is
 * reported through the event filter instead. m_finishing keeps the filter quiet while finish() is
 * closing, so onFinish fires once either way.
 */
#include "zoriva/widgets/OnboardingController.hpp"

#include <QEvent>
#include <QVBoxLayout>

#include "zoriva/ui/OnboardingFlags.hpp"
#include "zoriva/ui/OnboardingWords.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/QtText.hpp"

namespace zoriva {

// Closing the window by hand ends onboarding the same way, without marking it finished.
class OnboardingController::CloseWatch : public QObject {
public:
    explicit CloseWatch(OnboardingController& owner) : m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Ignored while finish() is closing the window, because finish() calls onFinish itself
        // right after the close.
        if (event->type() == QEvent::Close && !m_owner.m_finishing && m_owner.onFinish) m_owner.onFinish();
        return QObject::eventFilter(watched, event);
    }

private:
    OnboardingController& m_owner;
};

OnboardingController::OnboardingController(StageModel& model, SettingsStore& settings)
    : m_model(model),
      m_settings(settings),
      m_window(std::make_unique<QWidget>()),
      m_view(new OnboardingView(model)),
      m_closeWatch(std::make_unique<CloseWatch>(*this)) {
    m_window->setWindowTitle(qt(OnboardingWords::windowTitle));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_window->resize(640, 560);
    m_window->installEventFilter(m_closeWatch.get());
    m_view->onFinish = [this] { finish(); };
}

// The filter is detached here so that teardown of the window cannot route events through a
// CloseWatch that is being destroyed.
OnboardingController::~OnboardingController() { m_window->removeEventFilter(m_closeWatch.get()); }

bool OnboardingController::hasCompleted() const { return OnboardingFlags::hasCompleted(m_settings); }

bool OnboardingController::showAtLaunchIfNeeded() {
    // Returns whether the window was shown, so the caller can tell if onboarding is now on screen.
    if (!OnboardingFlags::showAtLaunch(m_settings, m_model.permission())) return false;
    show();
    return true;
}

void OnboardingController::show() {
    applyAppearance(*m_window, desktopAppearance());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OnboardingController::finish() {
    OnboardingFlags::markCompleted(m_settings);
    // The flag is raised only for the duration of close(), which is when CloseWatch sees the Close
    // event.
    m_finishing = true;
    m_window->close();
    m_finishing = false;
    if (onFinish) onFinish();
}

bool OnboardingController::isVisible() const { return m_window->isVisible(); }

}  // namespace zoriva
