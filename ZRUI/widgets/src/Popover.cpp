/*
 * A frameless popup that shows either the permission card, while screen recording permission is
 * not granted, or the controls. The controls are the air panel, the preview, the follow and lens
 * pickers, the HUD switch and the window commands. refresh() swaps which of the two is visible,
 * mirrors the HUD state and resizes to fit, running whenever the permission or HUD visibility
 * changes. popUp places the popover beside an anchor rectangle and keeps it inside the screen's
 * available area.
 */
#include "zoriva/widgets/Popover.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "zoriva/ui/PopoverWords.hpp"
#include "zoriva/widgets/PermissionCard.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/SettingPicker.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

QLabel* sectionTitle(std::string_view text, QWidget* parent) {
    auto* label = new QLabel(qt(text), parent);
    label->setFont(ZRType::headline(parent->font()));
    return label;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

}  // namespace

Popover::Popover(StageModel& model, AirPanel::Clock now, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_model(model),
      m_permission(new PermissionCard(model, this)),
      m_controls(makeControls(model, std::move(now))),
      m_observation(model, [this](StageModel::Field field) {
          // Only these two fields feed what refresh() changes.
          if (field == StageModel::Field::permission || field == StageModel::Field::isHUDVisible) refresh();
      }) {
    setWindowTitle(qt("Zoriva"));
    setFixedWidth(ZRDesign::popoverWidth);
    // One of the two shows; a hidden one takes no room, so the popover fits what it shows.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(ZRDesign::margin, ZRDesign::margin, ZRDesign::margin, ZRDesign::margin);
    outer->addWidget(m_permission);
    outer->addWidget(m_controls);
    refresh();
}

QWidget* Popover::makeControls(StageModel& model, AirPanel::Clock now) {
    auto* controls = new QWidget(this);
    // makeControls sets m_air, m_preview and m_hud as a side effect. It runs from the
    // constructor's initializer list, before refresh() reads m_hud.
    m_air = new AirPanel(model, std::move(now), {}, controls);
    m_preview = new StagePreview(model.preview(), controls);
    m_hud = new QCheckBox(qt(PopoverWords::hudSwitch), controls);
    m_hud->setToolTip(qt(PopoverWords::hudHelp));
    m_hud->setAccessibleDescription(qt(PopoverWords::hudHelp));
    auto* open = new QPushButton(qt(PopoverWords::openMainWindow), controls);
    auto* quit = new QPushButton(qt(PopoverWords::quit), controls);

    auto* commands = new QHBoxLayout;
    commands->setSpacing(ZRDesign::spacing);
    commands->addWidget(m_hud);
    commands->addStretch(1);
    commands->addWidget(open);
    commands->addWidget(quit);

    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacing);
    column->addWidget(m_air);
    column->addWidget(separator(controls));
    column->addWidget(sectionTitle(PopoverWords::previewTitle, controls));
    column->addWidget(m_preview);
    column->addWidget(separator(controls));
    column->addWidget(sectionTitle(PopoverWords::followTitle, controls));
    column->addWidget(new SettingPicker(model, PopoverWords::followTitle, followMenu, controls));
    column->addWidget(sectionTitle(PopoverWords::lensTitle, controls));
    column->addWidget(new SettingPicker(model, PopoverWords::lensTitle, lensMenu, controls));
    column->addWidget(separator(controls));
    column->addLayout(commands);

    // The switch asks; the model's answer sets it.
    connect(m_hud, &QCheckBox::clicked, this, [this] {
        // The click has already flipped the box locally. It is reset to the model's current value
        // with signals blocked, and the model is asked to toggle; the resulting isHUDVisible
        // change then sets the final state through refresh().
        const QSignalBlocker blocker(m_hud);
        m_hud->setChecked(m_model.isHUDVisible());
        m_model.send(intent::ToggleHUD{});
    });
    connect(open, &QPushButton::clicked, this, [this] {
        // The popover is hidden before the main window is requested.
        hide();
        m_model.send(intent::OpenMainWindow{});
    });
    connect(quit, &QPushButton::clicked, this, [this] { m_model.send(intent::Quit{}); });
    return controls;
}

// isHidden reports the card's own flag, so the answer holds even while the popover itself is not
// shown.
bool Popover::showsPermissionCard() const { return !m_permission->isHidden(); }

void Popover::refresh() {
    const bool granted = m_model.permission() == PermissionState::granted;
    m_permission->setVisible(!granted);
    m_controls->setVisible(granted);
    // Signals are blocked while the box mirrors the model, so setting it does not emit as if the
    // user had changed it.
    const QSignalBlocker blocker(m_hud);
    m_hud->setChecked(m_model.isHUDVisible());
    // Resizes to fit whichever child is now visible.
    adjustSize();
}

void Popover::popUp(const QRect& anchor) {
    // The size must be current before width() and height() are used for placement.
    adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is the popover's own rect at the anchor, so both clamps
    // leave it at the anchor's top-left corner.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    // Below a tray at the top, above one at the bottom, centred on the icon.
    const bool below = anchor.center().y() < area.center().y();
    QPoint at(anchor.center().x() - width() / 2, below ? anchor.bottom() + ZRDesign::spacingTight
                                                      : anchor.top() - height() - ZRDesign::spacingTight);
    // Keeps the whole popover inside the area. With an area spanning 0..1919 and a width of 400, x
    // stays in 0..1520. The max keeps the upper bound from falling below the lower one when the
    // popover is wider than the area.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width() + 1)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
    move(at);
    show();
    raise();
    activateWindow();
}

}  // namespace zoriva
