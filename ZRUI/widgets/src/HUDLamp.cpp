/*
 * Draws the on-air lamp as a circle of `ZRDesign::lampSize` centred in the widget. Its style
 * follows the lamp state, and its colours come from the stored scheme. `setLamp` stores both and
 * repaints.
 */
#include "zoriva/widgets/HUDLamp.hpp"

#include <QPainter>

#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

HUDLamp::HUDLamp(QWidget* parent) : QWidget(parent) {}

void HUDLamp::setLamp(AirPresentation::Lamp lamp, const ZRColorScheme& scheme) {
    m_lamp = lamp;
    m_scheme = scheme;
    update();
}

// Two extra pixels leave room for the antialiased edge around the circle.
QSize HUDLamp::sizeHint() const { return {ZRDesign::lampSize + 2, ZRDesign::lampSize + 2}; }

void HUDLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = ZRDesign::lampSize;
    // Centres the lamp square, and the half-pixel offset keeps its edges on pixel centres.
    const QRectF lamp(rect().center().x() - size / 2 + 0.5, rect().center().y() - size / 2 + 0.5, size, size);
    switch (m_lamp) {
        case AirPresentation::Lamp::lit:
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_scheme.live);
            painter.drawEllipse(lamp);
            break;
        case AirPresentation::Lamp::frozen:
            painter.setPen(QPen(m_scheme.frozen, 2));
            painter.setBrush(Qt::NoBrush);
            // Insets by 1 so the 2-pixel ring stays inside the lamp square.
            painter.drawEllipse(lamp.adjusted(1, 1, -1, -1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_scheme.frozen);
            // A solid inner dot inset 3.5 on each side sits inside the ring with a visible gap.
            painter.drawEllipse(lamp.adjusted(3.5, 3.5, -3.5, -3.5));
            break;
        case AirPresentation::Lamp::standby:
            painter.setPen(QPen(m_scheme.standby, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(lamp.adjusted(1, 1, -1, -1));
            break;
        case AirPresentation::Lamp::blanked:
            painter.setPen(QPen(m_scheme.blanked, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(lamp.adjusted(1, 1, -1, -1));
            // The slash runs corner to corner inside the ring, inset 2.5 at each end.
            painter.drawLine(lamp.topLeft() + QPointF(2.5, 2.5), lamp.bottomRight() - QPointF(2.5, 2.5));
            break;
    }
}

}  // namespace zoriva
