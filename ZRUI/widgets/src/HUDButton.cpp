/*
 * Draws a HUD button showing either a glyph or text. It confirms either on an ordinary click or,
 * in hold mode, only once it has been held down for `HoldToConfirm`'s duration. In hold mode,
 * pressing records the press time and starts a repaint tick plus a deadline timer. Releasing the
 * button, or reaching the deadline, asks `HoldToConfirm` whether the hold completed, and a
 * completed hold stops the timers and runs the confirm callback. While the button is held, a thin
 * bar along its bottom shows the hold's progress.
 */
#include "zoriva/widgets/HUDButton.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>
#include <QPainterPath>

#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

namespace {

// Repaints 30 times a second during a hold.
constexpr double tickInterval = 1.0 / 30;  // the fill redraws at the display link's pace
constexpr int progressHeight = 3;
constexpr int glyphButtonWidth = 36;

void drawGlyph(QPainter& painter, HUDButton::Glyph glyph, const QRectF& box, const QColor& ink, const QColor& fill) {
    const QPointF c = box.center();
    // The glyph scale is 22% of the box's shorter side: a 36 by 30 box gives an s of 6.6.
    const double s = std::min(box.width(), box.height()) * 0.22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (glyph) {
        case HUDButton::Glyph::pause:
            // The two bars are each 0.7s wide and leave a gap of 0.6s around the centre.
            painter.drawRect(QRectF(c.x() - s, c.y() - s, s * 0.7, 2 * s));
            painter.drawRect(QRectF(c.x() + s * 0.3, c.y() - s, s * 0.7, 2 * s));
            break;
        case HUDButton::Glyph::play:
            painter.drawPolygon(QPolygonF{{c.x() - s * 0.8, c.y() - s}, {c.x() + s, c.y()}, {c.x() - s * 0.8, c.y() + s}});
            break;
        case HUDButton::Glyph::panic: {
            // A no-entry sign: the one shape every presenter reads as "stop everything".
            QPolygonF octagon;
            for (int i = 0; i < 8; ++i) {
                // Vertices sit at 22.5 + 45i degrees, which makes the edges flat at the top,
                // bottom and sides; the radius is 1.6s.
                const double angle = (22.5 + 45.0 * i) * M_PI / 180;
                octagon << QPointF(c.x() + 1.6 * s * std::cos(angle), c.y() + 1.6 * s * std::sin(angle));
            }
            painter.drawPolygon(octagon);
            painter.setBrush(fill);
            // A horizontal band in the fill colour is cut across the octagon's middle.
            painter.drawRect(QRectF(c.x() - s, c.y() - s * 0.3, 2 * s, s * 0.6));
            break;
        }
        case HUDButton::Glyph::none: break;
    }
}

}  // namespace

HUDButton::HUDButton(Scheduler& scheduler, QWidget* parent)
    : QAbstractButton(parent), m_scheduler(scheduler), m_fill(Qt::darkGray), m_ink(Qt::white) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (m_requiresHold) startHold();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        if (m_requiresHold) endHold();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // In hold mode `clicked` is ignored, so a short press and release never confirms; only the
        // hold path can.
        if (!m_requiresHold) confirm();
    });
}

HUDButton::~HUDButton() { stopTicking(); }

void HUDButton::setGlyph(Glyph glyph) {
    m_glyph = glyph;
    updateGeometry();
    update();
}

void HUDButton::setFill(QColor fill, QColor ink) {
    m_fill = std::move(fill);
    m_ink = std::move(ink);
    update();
}

void HUDButton::setRequiresHold(bool requiresHold) {
    if (requiresHold == m_requiresHold) return;
    // Cancels first, so that a hold in progress neither fires nor keeps ticking after the mode
    // changes.
    cancelHold();
    m_requiresHold = requiresHold;
}

void HUDButton::setOnConfirm(std::function<void()> confirm) { m_confirm = std::move(confirm); }

void HUDButton::cancelHold() {
    stopTicking();
    m_hold = HoldToConfirm{};
    setDown(false);
    update();
}

QSize HUDButton::sizeHint() const {
    // A button with no text is a fixed 36 wide.
    if (text().isEmpty()) return {glyphButtonWidth, ZRDesign::controlHeight};
    const int width = fontMetrics().horizontalAdvance(text()) + 2 * ZRDesign::spacingWide;
    return {width, ZRDesign::controlHeight};
}

void HUDButton::startHold() {
    m_hold.press(m_scheduler.now());
    // Stops any timers left from an earlier press so that they never run twice.
    stopTicking();
    m_tick = m_scheduler.repeat(tickInterval, [this] { update(); });
    m_deadline = m_scheduler.after(m_hold.duration, [this] { pollHold(); });
    update();
}

void HUDButton::endHold() {
    // A release with no recorded press, such as one after `cancelHold` has reset the hold, does
    // nothing.
    if (!m_hold.pressedAt) return;
    const bool fired = m_hold.release(m_scheduler.now());
    stopTicking();
    update();
    if (fired) confirm();
}

void HUDButton::pollHold() {
    const bool fired = m_hold.poll(m_scheduler.now());
    update();
    // The deadline may arrive before `poll` counts the hold as complete; in that case only a
    // repaint happens.
    if (fired) {
        stopTicking();
        confirm();
    }
}

void HUDButton::stopTicking() {
    // Cancels whichever timers exist and empties both handles.
    for (auto* timer : {&m_tick, &m_deadline}) {
        if (*timer) m_scheduler.cancel(**timer);
        timer->reset();
    }
}

void HUDButton::confirm() {
    if (m_confirm) m_confirm();
}

void HUDButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    // The half-pixel inset puts thin strokes on pixel centres so they stay sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, ZRDesign::cornerRadius - 2, ZRDesign::cornerRadius - 2);
    painter.fillPath(shape, isDown() ? m_fill.lighter(125) : m_fill);
    if (hasFocus()) {
        painter.setPen(QPen(m_ink, 1.5));
        painter.drawPath(shape);
    }
    if (m_hold.pressedAt) {
        const double progress = m_hold.progress(m_scheduler.now());
        painter.setClipPath(shape);
        // The bar's width is the box width times the progress, for example 50 on a box 100 wide at
        // 0.5. It is clipped to the rounded shape.
        painter.fillRect(QRectF(box.left(), box.bottom() - progressHeight, box.width() * progress, progressHeight),
                         m_ink);
        painter.setClipping(false);
    }
    if (text().isEmpty()) {
        drawGlyph(painter, m_glyph, box, m_ink, m_fill);
        return;
    }
    painter.setPen(m_ink);
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, text());
}

}  // namespace zoriva
