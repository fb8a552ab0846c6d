/*
 * Provides a frameless, always-on-top tool window that holds the HUD content and paints it as a
 * rounded panel on a translucent background. It normally refuses focus. `takeKeyboard` lifts that
 * on the native window, and `changeEvent` restores it when the window loses activation. Close,
 * enter, leave and move events go to callbacks, and left-button drags the children do not consume
 * move the window.
 */
#include "zoriva/widgets/HUDPanel.hpp"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "zoriva/ui/HUDWords.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

HUDPanel::HUDPanel(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setWindowTitle(qt(HUDWords::panelTitle));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Translucency leaves the area outside the rounded shape see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's size stays fixed to its content's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    applyAppearance(*this, Appearance::dark);
}

void HUDPanel::paintEvent(QPaintEvent*) {
    const ZRColorScheme scheme = ZRColor::scheme(Appearance::dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ZRDesign::cornerRadius * 1.5,
                         ZRDesign::cornerRadius * 1.5);
    painter.fillPath(shape, scheme.window);
    painter.strokePath(shape, QPen(scheme.line, 1));
}

// On the window itself, not the widget: changing a widget's flags hides and
// recreates its window.
void HUDPanel::takeKeyboard() {
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    activateWindow();
}

bool HUDPanel::takesKeyboard() const {
    const QWindow* window = windowHandle();
    return window && !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void HUDPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Restores focus refusal only after deactivation, and only while focus is currently allowed.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && takesKeyboard()) {
        windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    }
}

void HUDPanel::closeEvent(QCloseEvent* event) {
    // The panel lives as long as the application; closing it only hides it.
    event->ignore();
    if (m_closed) m_closed();
}

void HUDPanel::enterEvent(QEnterEvent*) {
    if (m_entered) m_entered();
}

void HUDPanel::leaveEvent(QEvent*) {
    if (m_exited) m_exited();
}

void HUDPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_moved) m_moved(pos());
}

void HUDPanel::mousePressEvent(QMouseEvent* event) {
    // Stores where inside the window the press landed.
    if (event->button() == Qt::LeftButton) m_grab = event->position().toPoint();
}

void HUDPanel::mouseMoveEvent(QMouseEvent* event) {
    // Keeps the grabbed point under the pointer: grabbed at (10, 5) with the pointer at (300,
    // 200), the window moves to (290, 195).
    if (m_grab) move(event->globalPosition().toPoint() - *m_grab);
}

void HUDPanel::mouseReleaseEvent(QMouseEvent*) { m_grab.reset(); }

}  // namespace zoriva
