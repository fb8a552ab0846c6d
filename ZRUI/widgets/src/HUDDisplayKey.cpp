/*
 * Draws a small square key for one display in the HUD, painted in one of several looks based on
 * the display's identity colour. A left-button release inside the key, or Space, Return or Enter,
 * reports a gesture for the display, which is secondary when Alt is held and primary otherwise. A
 * context-menu request reports the display and the global position.
 */
#include "zoriva/widgets/HUDDisplayKey.hpp"

#include <utility>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

namespace {

constexpr int keySize = 30;

// Draws 45-degree lines every 6 pixels across the shape's bounding box, clipped to the shape; save
// and restore undo the clip and pen afterwards.
void hatch(QPainter& painter, const QPainterPath& shape, const QColor& colour) {
    painter.save();
    painter.setClipPath(shape);
    painter.setPen(QPen(colour, 2.5));
    const QRectF box = shape.boundingRect();
    for (double x = box.left() - box.height(); x < box.right(); x += 6) {
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
    }
    painter.restore();
}

}  // namespace

HUDDisplayKey::HUDDisplayKey(DisplayID display, QWidget* parent)
    : QAbstractButton(parent), m_display(std::move(display)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void HUDDisplayKey::setLook(HUDKeyLook look, QColor identity, QColor ink, QColor line) {
    m_look = look;
    m_identity = std::move(identity);
    m_ink = std::move(ink);
    m_line = std::move(line);
    update();
}

QSize HUDDisplayKey::sizeHint() const { return {keySize, keySize}; }

void HUDDisplayKey::mouseReleaseEvent(QMouseEvent* event) {
    // Computed before the base handler, because the base handler clears the down state.
    const bool inside = isDown() && hitButton(event->position().toPoint());
    QAbstractButton::mouseReleaseEvent(event);
    // Releases outside the key, and releases of any other button, produce no gesture.
    if (!inside || event->button() != Qt::LeftButton || !m_gesture) return;
    m_gesture(m_display, event->modifiers().testFlag(Qt::AltModifier) ? DisplayKeyGesture::secondary
                                                                       : DisplayKeyGesture::primary);
}

void HUDDisplayKey::keyPressEvent(QKeyEvent* event) {
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter;
    // Auto-repeats are ignored so a held key does not repeat the gesture; other keys go to the
    // base class. A handled key skips the base class, so no click is emitted.
    if (!activates || event->isAutoRepeat() || !m_gesture) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    m_gesture(m_display, event->modifiers().testFlag(Qt::AltModifier) ? DisplayKeyGesture::secondary
                                                                       : DisplayKeyGesture::primary);
}

void HUDDisplayKey::contextMenuEvent(QContextMenuEvent* event) {
    if (m_menu) m_menu(m_display, event->globalPos());
}

void HUDDisplayKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);

    QColor number = m_identity;
    switch (m_look) {
        case HUDKeyLook::spotlit:
            painter.fillPath(shape, m_identity);
            number = Qt::white;
            break;
        case HUDKeyLook::seen:
            // Fills with the identity colour at alpha 70 of 255, a light tint under the
            // full-strength outline.
            painter.fillPath(shape, QColor(m_identity.red(), m_identity.green(), m_identity.blue(), 70));
            painter.strokePath(shape, QPen(m_identity, 2));
            break;
        case HUDKeyLook::held:
            painter.strokePath(shape, QPen(m_identity, 1.5, Qt::DashLine));
            break;
        case HUDKeyLook::blank:
            hatch(painter, shape, QColor(m_identity.red(), m_identity.green(), m_identity.blue(), 150));
            painter.strokePath(shape, QPen(m_identity, 2));
            number = m_ink;
            break;
        case HUDKeyLook::off:
            painter.strokePath(shape, QPen(m_line, 1.5));
            break;
        case HUDKeyLook::locked:
            painter.strokePath(shape, QPen(m_line, 1.5));
            painter.setPen(QPen(m_line, 1.5));
            // A diagonal from bottom-left to top-right, inset 5 from each corner.
            painter.drawLine(box.bottomLeft() + QPointF(5, -5), box.topRight() + QPointF(-5, 5));
            number = m_line;
            break;
    }
    if (hasFocus()) painter.strokePath(shape, QPen(m_ink, 1));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(number);
    painter.drawText(box, Qt::AlignCenter, text());
}

}  // namespace zoriva
