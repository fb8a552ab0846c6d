/*
 * Paints a small on-air status lamp in one of two styles. The constructor fixes the style and a
 * fixed size policy. setLamp stores the lamp and asks for a repaint only when the value changes.
 * paintEvent centres a lampSize square in the widget and passes it to drawSolid or drawOutlined,
 * which choose the shape and colour for each lamp from the widget's colour scheme. sizeHint adds
 * two pixels to lampSize, leaving one pixel of margin on each side.
 */
#include "zoriva/widgets/AirLamp.hpp"

#include <QPainter>

#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

namespace {

// Draws an outline only; the brush is cleared so a fill left by an earlier call does not paint the
// inside.
void drawRing(QPainter& painter, const QRectF& dot, const QColor& color) {
    // A 2-pixel pen on an edge 1 pixel in stays on whole pixels.
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
}

// Draws a filled disc and leaves the pen off, so shapes drawn straight after it, like the frozen
// bars, get no outline.
void drawDot(QPainter& painter, const QRectF& dot, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(dot);
}

void drawSolid(QPainter& painter, AirPresentation::Lamp lamp, const QRectF& dot, const ZRColorScheme& colors) {
    const double size = dot.width();
    switch (lamp) {
        case AirPresentation::Lamp::lit: drawDot(painter, dot, colors.live); break;
        case AirPresentation::Lamp::frozen: {
            drawDot(painter, dot, colors.frozen);
            painter.setBrush(colors.onAccent);
            // Two bars with a one-bar gap, centred on the dot: for a 10-pixel dot they are 1.6
            // wide and 5 tall, spanning centre-2.4 to centre-0.8 and centre+0.8 to centre+2.4.
            const double barWidth = size * 0.16;
            const double barHeight = size * 0.5;
            const double top = dot.center().y() - barHeight / 2;
            painter.drawRect(QRectF(dot.center().x() - barWidth * 1.5, top, barWidth, barHeight));
            painter.drawRect(QRectF(dot.center().x() + barWidth * 0.5, top, barWidth, barHeight));
            break;
        }
        case AirPresentation::Lamp::standby: drawRing(painter, dot, colors.standby); break;
        case AirPresentation::Lamp::blanked:
            drawDot(painter, dot, colors.blanked);
            // A slash across the filled dot, inset a quarter of the size from the top-left and
            // bottom-right corners.
            painter.setPen(QPen(colors.onAccent, 2));
            painter.drawLine(dot.topLeft() + QPointF(size * 0.25, size * 0.25),
                             dot.bottomRight() - QPointF(size * 0.25, size * 0.25));
            break;
    }
}

void drawOutlined(QPainter& painter, AirPresentation::Lamp lamp, const QRectF& dot, const ZRColorScheme& colors) {
    switch (lamp) {
        case AirPresentation::Lamp::lit: drawDot(painter, dot, colors.live); break;
        case AirPresentation::Lamp::frozen:
            drawRing(painter, dot, colors.frozen);
            // A ring with a smaller disc inside, inset 3.5 on each side: a 10-pixel dot gets a
            // 3-pixel centre.
            drawDot(painter, dot.adjusted(3.5, 3.5, -3.5, -3.5), colors.frozen);
            break;
        case AirPresentation::Lamp::standby: drawRing(painter, dot, colors.standby); break;
        case AirPresentation::Lamp::blanked:
            drawRing(painter, dot, colors.blanked);
            // No pen is set here: the line uses the 2-pixel blanked pen that drawRing just left on
            // the painter, so the slash matches the ring.
            painter.drawLine(dot.topLeft() + QPointF(2.5, 2.5), dot.bottomRight() - QPointF(2.5, 2.5));
            break;
    }
}

}  // namespace

AirLamp::AirLamp(Style style, QWidget* parent) : QWidget(parent), m_style(style) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AirLamp::setLamp(AirPresentation::Lamp lamp) {
    if (m_lamp == lamp) return;
    m_lamp = lamp;
    update();
}

QSize AirLamp::sizeHint() const { return {ZRDesign::lampSize + 2, ZRDesign::lampSize + 2}; }

void AirLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = ZRDesign::lampSize;
    // Centres the square even when layout gives the widget more than sizeHint.
    const QRectF dot((width() - size) / 2, (height() - size) / 2, size, size);
    // The scheme is fetched on every paint, so a palette change shows on the next repaint.
    const ZRColorScheme colors = ZRColor::of(*this);
    if (m_style == Style::solid) {
        drawSolid(painter, m_lamp, dot, colors);
    } else {
        drawOutlined(painter, m_lamp, dot, colors);
    }
}

}  // namespace zoriva
