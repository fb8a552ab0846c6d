#include "zoriva/widgets/ActionButton.hpp"

#include <chrono>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int holdPollMilliseconds = 16;

}  // namespace

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent), m_clock(steadySeconds) {
    setMinimumHeight(ZRDesign::controlHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_holdTimer.setInterval(holdPollMilliseconds);
    connect(&m_holdTimer, &QTimer::timeout, this, &ActionButton::pollHold);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action && !m_action->requiresHold) fire();
    });
}

void ActionButton::setAction(const ButtonAction& action) {
    if (m_action == action) return;
    cancelHold();
    m_action = action;
    setText(qt(action.title));
    setToolTip(qt(action.help));
    setAccessibleName(qt(action.title));
    setAccessibleDescription(qt(action.help));
}

double ActionButton::holdProgress() const { return isHolding() ? m_hold.progress(m_clock()) : 0; }

void ActionButton::pollHold() {
    if (!isHolding()) return;
    if (m_hold.poll(m_clock())) {
        m_holdTimer.stop();
        fire();
    }
    update();
}

void ActionButton::beginHold() {
    m_hold = HoldToConfirm{};
    m_hold.press(m_clock());
    m_holdTimer.start();
    update();
}

void ActionButton::endHold(bool fireIfDue) {
    if (!isHolding()) return;
    const bool due = m_hold.release(m_clock());
    m_holdTimer.stop();
    update();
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
    QPushButton::mousePressEvent(event);
    if (m_action && m_action->requiresHold && event->button() == Qt::LeftButton) beginHold();
}

void ActionButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) endHold(inside);
    QPushButton::mouseReleaseEvent(event);
}

void ActionButton::keyPressEvent(QKeyEvent* event) {
    if (m_action && m_action->requiresHold && event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            setDown(true);
            beginHold();
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ActionButton::keyReleaseEvent(QKeyEvent* event) {
    if (m_action && m_action->requiresHold && event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            setDown(false);
            endHold(true);
        }
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void ActionButton::focusOutEvent(QFocusEvent* event) {
    cancelHold();
    QPushButton::focusOutEvent(event);
}

void ActionButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    const double progress = holdProgress();
    if (progress <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ZRColor::of(*this).accent;
    fill.setAlphaF(0.35f);
    const QRectF bar(2, height() - 5, (width() - 4) * progress, 3);
    painter.fillRect(QRectF(2, 2, (width() - 4) * progress, height() - 4), fill);
    painter.fillRect(bar, ZRColor::of(*this).accent);
}

}  // namespace zoriva
