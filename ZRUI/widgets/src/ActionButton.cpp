/*
 * A push button that emits `triggered` with its action's intent, either on a plain click or, for
 * an action that requires a hold, once HoldToConfirm reports the hold due. While a hold runs, a 16
 * ms timer polls it. A mouse or Space release settles it, measured from the input events' own
 * timestamps when both exist. Losing focus or a new action cancels a hold. With a ButtonLook the
 * button paints itself as a rounded fill holding a title or a glyph, plus a progress strip;
 * without one it draws the standard button under a hold-progress overlay.
 */
#include "zoriva/widgets/ActionButton.hpp"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

namespace {

// About sixty polls a second, so the progress strip moves smoothly while a hold runs.
constexpr int holdPollMilliseconds = 16;
constexpr int progressHeight = 3;
constexpr int glyphButtonWidth = 36;

// Sizes come from s, 22% of the box's shorter side: a 36×28 box gives s = 6.16. Pause is two bars
// 0.7s wide with 0.6s between them, play is a triangle 1.8s wide, and panic is an octagon of
// radius 1.6s crossed by a bar in the fill colour.
void drawGlyph(QPainter& painter, ButtonLook::Glyph glyph, const QRectF& box, const QColor& ink, const QColor& fill) {
    const QPointF c = box.center();
    const double s = std::min(box.width(), box.height()) * 0.22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (glyph) {
        case ButtonLook::Glyph::pause:
            painter.drawRect(QRectF(c.x() - s, c.y() - s, s * 0.7, 2 * s));
            painter.drawRect(QRectF(c.x() + s * 0.3, c.y() - s, s * 0.7, 2 * s));
            break;
        case ButtonLook::Glyph::play:
            painter.drawPolygon(QPolygonF{{c.x() - s * 0.8, c.y() - s}, {c.x() + s, c.y()}, {c.x() - s * 0.8, c.y() + s}});
            break;
        case ButtonLook::Glyph::panic: {
            // A no-entry sign: the one shape every presenter reads as "stop everything".
            QPolygonF octagon;
            for (int i = 0; i < 8; ++i) {
                // Starting at 22.5° and stepping 45° puts flat edges at the top, bottom and sides.
                const double angle = (22.5 + 45.0 * i) * M_PI / 180;
                octagon << QPointF(c.x() + 1.6 * s * std::cos(angle), c.y() + 1.6 * s * std::sin(angle));
            }
            painter.drawPolygon(octagon);
            painter.setBrush(fill);
            painter.drawRect(QRectF(c.x() - s, c.y() - s * 0.3, 2 * s, s * 0.6));
            break;
        }
        case ButtonLook::Glyph::none: break;
    }
}

}  // namespace

ActionButton::ActionButton(Clock clock, QWidget* parent) : QPushButton(parent), m_clock(std::move(clock)) {
    setMinimumHeight(ZRDesign::controlHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_holdTimer.setInterval(holdPollMilliseconds);
    connect(&m_holdTimer, &QTimer::timeout, this, &ActionButton::pollHold);
    // Hold actions are fired only by pollHold or endHold, so a click must not fire them a second
    // time.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action && !m_action->requiresHold) fire();
    });
}

void ActionButton::setAction(const ButtonAction& action) {
    // An unchanged action returns here, so a refresh that sets the same action does not cancel a
    // hold in progress.
    if (m_action == action) return;
    cancelHold();
    m_action = action;
    showTitle();
    setToolTip(qt(action.help.empty() ? action.title : action.help));
    setAccessibleName(qt(action.title));
    setAccessibleDescription(qt(action.help));
}

void ActionButton::setLook(const ButtonLook& look) {
    if (m_look == look) return;
    m_look = look;
    setCursor(Qt::PointingHandCursor);
    showTitle();
    updateGeometry();
    update();
}

// The title is cleared while a glyph is shown; sizeHint and paintLook take empty text to mean
// "draw the glyph".
void ActionButton::showTitle() {
    const bool glyphShown = m_look && m_look->glyph != ButtonLook::Glyph::none;
    setText(m_action && !glyphShown ? qt(m_action->title) : QString());
}

QSize ActionButton::sizeHint() const {
    if (!m_look) return QPushButton::sizeHint();
    // A glyph-only button is 36×28; a titled one is the text's width plus 12 on each side.
    if (text().isEmpty()) return {glyphButtonWidth, ZRDesign::controlHeight};
    return {fontMetrics().horizontalAdvance(text()) + 2 * ZRDesign::spacingWide, ZRDesign::controlHeight};
}

double ActionButton::holdProgress() const { return isHolding() ? m_hold.progress(m_clock()) : 0; }

void ActionButton::pollHold() {
    if (!isHolding()) return;
    const double now = m_clock();
    // After a tick later than lateTick, this tick only records the time; the next tick polls.
    const bool late = now - m_lastTickAt > lateTick;
    m_lastTickAt = now;
    if (late) return;
    if (m_hold.poll(now)) {
        m_holdTimer.stop();
        fire();
    }
    update();
}

void ActionButton::beginHold(std::uint64_t inputTime) {
    m_hold = HoldToConfirm{};
    m_lastTickAt = m_clock();
    m_hold.press(m_lastTickAt);
    // Kept so releasedAt can measure the hold in input-event time rather than by the clock.
    m_pressInputTime = inputTime;
    m_holdTimer.start();
    update();
}

double ActionButton::releasedAt(std::uint64_t inputTime) const {
    // A zero timestamp on either event means no input time, so the clock's current value is used.
    if (m_pressInputTime == 0 || inputTime == 0) return m_clock();
    // X times are 32-bit milliseconds that wrap.
    const auto held = std::uint32_t(inputTime - m_pressInputTime);
    return *m_hold.pressedAt + held / 1000.0;
}

void ActionButton::endHold(bool fireIfDue, std::uint64_t inputTime) {
    if (!isHolding()) return;
    const bool due = m_hold.release(releasedAt(inputTime));
    m_holdTimer.stop();
    update();
    // A mouse release outside the button passes false, so a due hold ends without firing.
    if (due && fireIfDue) fire();
}

void ActionButton::cancelHold() {
    m_hold = HoldToConfirm{};
    m_holdTimer.stop();
    setDown(false);
    update();
}

void ActionButton::fire() {
    if (m_action) Q_EMIT triggered(m_action->intent);
}

void ActionButton::mousePressEvent(QMouseEvent* event) {
    // The base press runs first so the button shows as down while the hold runs.
    QPushButton::mousePressEvent(event);
    if (m_action && m_action->requiresHold && event->button() == Qt::LeftButton) beginHold(event->timestamp());
}

void ActionButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) endHold(inside, event->timestamp());
    QPushButton::mouseReleaseEvent(event);
}

void ActionButton::keyPressEvent(QKeyEvent* event) {
    if (m_action && m_action->requiresHold && event->key() == Qt::Key_Space) {
        // Auto-repeated Space presses are ignored so holding the key does not restart the hold,
        // and Space never reaches QPushButton's own click handling.
        if (!event->isAutoRepeat()) {
            setDown(true);
            beginHold(event->timestamp());
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ActionButton::keyReleaseEvent(QKeyEvent* event) {
    if (m_action && m_action->requiresHold && event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            setDown(false);
            endHold(true, event->timestamp());
        }
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void ActionButton::focusOutEvent(QFocusEvent* event) {
    // A Space press whose release goes to another widget would otherwise leave the hold and its
    // timer running.
    cancelHold();
    QPushButton::focusOutEvent(event);
}

void ActionButton::paintEvent(QPaintEvent* event) {
    if (m_look) {
        paintLook(*m_look);
        return;
    }
    QPushButton::paintEvent(event);
    const double progress = holdProgress();
    if (progress <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ZRColor::of(*this).accent;
    QColor fill = accent;
    fill.setAlphaF(0.35f);
    // The tint is inset 2 px and grows with progress: at width 100 and progress 0.5 it is 48 px
    // wide.
    painter.fillRect(QRectF(2, 2, (width() - 4) * progress, height() - 4), fill);
    painter.fillRect(QRectF(2, height() - 5, (width() - 4) * progress, progressHeight), accent);
}

void ActionButton::paintLook(const ButtonLook& look) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    // The half-pixel inset keeps the 1.5 px focus outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, ZRDesign::cornerRadius - 2, ZRDesign::cornerRadius - 2);
    painter.fillPath(shape, isDown() ? look.fill.lighter(125) : look.fill);
    if (hasFocus()) {
        painter.setPen(QPen(look.ink, 1.5));
        painter.drawPath(shape);
    }
    if (const double progress = holdProgress(); progress > 0) {
        // Clipping to the rounded shape makes the strip follow the bottom corners.
        painter.setClipPath(shape);
        painter.fillRect(QRectF(box.left(), box.bottom() - progressHeight, box.width() * progress, progressHeight),
                         look.ink);
        painter.setClipping(false);
    }
    if (text().isEmpty()) {
        drawGlyph(painter, look.glyph, box, look.ink, look.fill);
        return;
    }
    painter.setPen(look.ink);
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, text());
}

}  // namespace zoriva
