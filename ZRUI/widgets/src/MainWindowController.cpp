/*
 * Owns the top-level main window: a MainWindowView inside a frameless, resizable scroll area,
 * styled with the desktop appearance. bringForward styles the window again, then shows, raises and
 * activates it.
 */
#include "zoriva/widgets/MainWindowController.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

MainWindowController::MainWindowController(StageModel& model, AirPanel::Clock now)
    : m_window(std::make_unique<QWidget>()), m_view(new MainWindowView(model, std::move(now))) {
    m_window->setWindowTitle(qt(MainWindowWords::windowTitle));
    auto* scroll = new QScrollArea(m_window.get());
    scroll->setWidget(m_view);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Starts at the design width and 760 pixels high.
    m_window->resize(ZRDesign::mainWindowWidth, 760);
    applyAppearance(*m_window, desktopAppearance());
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::bringForward() {
    // The style is applied again on each bring-forward so the window follows any desktop
    // appearance change since it was last shown.
    applyAppearance(*m_window, desktopAppearance());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MainWindowController::hide() { m_window->hide(); }

bool MainWindowController::isVisible() const { return m_window->isVisible(); }

}  // namespace zoriva
