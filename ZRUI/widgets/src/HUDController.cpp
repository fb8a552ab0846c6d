/*
 * Owns the floating HUD panel. It creates the panel lazily on first show, places it across the
 * screens, keeps its visibility in step with the model's `isHUDVisible` flag and fades its
 * opacity. Placement combines the saved top-left, the screens' available geometry and `m_memory`,
 * and any screen change re-places a visible panel. Each move reported by the panel is compared
 * with the last placement, so only moves the user made reach `m_memory`. The fade helper drives
 * `setOpacity`, which animates unless reduced motion is requested.
 */
#include "zoriva/widgets/HUDController.hpp"

#include <cmath>
#include <utility>

#include <QGuiApplication>
#include <QObject>
#include <QPropertyAnimation>
#include <QScreen>

#include "zoriva/ui/HUDPlacement.hpp"
#include "zoriva/widgets/ActionButton.hpp"
#include "zoriva/widgets/HUDPanel.hpp"
#include "zoriva/widgets/QtRect.hpp"
#include "zoriva/widgets/ZorivaWindowClass.hpp"

namespace zoriva {

HUDController::HUDController(StageModel& model, SettingsStore& settings, Scheduler& scheduler, HUDOptions options)
    : m_model(model),
      m_scheduler(scheduler),
      m_options(std::move(options)),
      m_settings(settings),
      m_memory(settings),
      m_fade(scheduler, [this](double opacity) { setOpacity(opacity); }),
      m_screenWatch(std::make_unique<QObject>()) {
    watchScreens();
    m_observer = m_model.observe([this](StageModel::Field field) { modelChanged(field); });
    // Shows the HUD at once if the model already marks it visible.
    if (m_model.isHUDVisible()) show();
}

HUDController::~HUDController() {
    m_model.removeObserver(m_observer);
    m_screenWatch.reset();
}

void HUDController::show() {
    // The panel must exist before `place` can size and move it.
    create();
    // A hidden window reports its move only when it appears: that report is
    // the placement's too.
    m_memory.place([this] {
        place();
        m_panel->show();
    });
    // Appearing counts as a contact: the panel fades only after a quiet while.
    m_fade.panelMoved();
    // The model's change comes back through `modelChanged`, which returns early because visibility
    // already matches.
    m_model.setHUDVisible(true);
}

void HUDController::hide() {
    if (m_panel) m_panel->hide();
    m_model.setHUDVisible(false);
}

void HUDController::toggle() {
    if (isVisible()) {
        hide();
    } else {
        show();
    }
}

bool HUDController::isVisible() const { return m_panel && m_panel->isVisible(); }

void HUDController::focusForKeyboard() {
    if (!isVisible()) show();
    // Lets the normally focus-refusing panel accept focus, then gives focus to the primary button.
    m_panel->takeKeyboard();
    m_view->primaryButton().setFocus(Qt::TabFocusReason);
}

void HUDController::create() {
    // The panel and view are made once and reused on every later show.
    if (m_panel) return;
    m_view = new HUDView(m_model, m_scheduler);
    m_view->setShortcutLookup(m_options.shortcuts);
    m_panel = std::make_unique<HUDPanel>(m_view);
    markAsZoriva(*m_panel);
    // The animation is parented to the panel, so it is destroyed with the panel.
    m_animation = new QPropertyAnimation(m_panel.get(), "windowOpacity", m_panel.get());
    m_animation->setDuration(fadeMilliseconds);
    m_panel->setOnPointerEntered([this] { m_fade.pointerEntered(); });
    m_panel->setOnPointerExited([this] { m_fade.pointerExited(); });
    m_panel->setOnCloseRequested([this] { hide(); });
    m_panel->setOnMoved([this](QPoint topLeft) {
        // The window manager confirms a placement later, as a move of its own.
        if (topLeft == m_placedAt) return;
        // Any other move clears the placement point, so later moves, even back to that point,
        // count as the user's own.
        m_placedAt.reset();
        if (m_memory.panelMoved({double(topLeft.x()), double(topLeft.y())})) m_fade.panelMoved();
    });
}

void HUDController::place() {
    const QScreen* main = QGuiApplication::primaryScreen();
    // With no primary screen the panel is left where it is.
    if (!main) return;
    std::vector<Rect> frames;
    for (const QScreen* screen : QGuiApplication::screens()) frames.push_back(toRect(screen->availableGeometry()));
    // Resizes the panel to its content first, so placement works with its true size.
    m_panel->adjustSize();
    const Size size{double(m_panel->width()), double(m_panel->height())};
    const Point topLeft = HUDPlacement::resolve(HUDPlacement::savedTopLeft(m_settings), size, frames,
                                                toRect(main->availableGeometry()));
    m_placedAt = QPoint(int(std::lround(topLeft.x)), int(std::lround(topLeft.y)));
    m_memory.place([this] { m_panel->move(*m_placedAt); });
}

void HUDController::watchScreens() {
    const auto replace = [this] {
        if (isVisible()) place();
    };
    const auto watch = [this, replace](QScreen* screen) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, m_screenWatch.get(), replace);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, m_screenWatch.get(), [watch, replace](QScreen* screen) {
        watch(screen);
        replace();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, m_screenWatch.get(), replace);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, m_screenWatch.get(), replace);
}

void HUDController::modelChanged(StageModel::Field field) {
    // Ignores other fields and any flag that already matches the panel, so `show` and `hide`
    // writing the flag back cannot loop.
    if (field != StageModel::Field::isHUDVisible || m_model.isHUDVisible() == isVisible()) return;
    if (m_model.isHUDVisible()) {
        show();
    } else {
        hide();
    }
}

void HUDController::setOpacity(double opacity) {
    if (!m_panel) return;
    m_animation->stop();
    if (m_options.reducesMotion && m_options.reducesMotion()) {
        // With reduced motion the opacity jumps straight to the target.
        m_panel->setWindowOpacity(opacity);
        return;
    }
    // Starts from the current opacity, so an interrupted fade continues from where it stopped.
    m_animation->setStartValue(m_panel->windowOpacity());
    m_animation->setEndValue(opacity);
    m_animation->start();
}

}  // namespace zoriva
