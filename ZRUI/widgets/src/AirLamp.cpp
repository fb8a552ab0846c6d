#include "zoriva/widgets/AirLamp.hpp"

#include <QPainter>

#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

AirLamp::AirLamp(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AirLamp::setLamp(AirPresentation::Lamp lamp) {
    if (m_lamp == lamp) return;
    m_lamp = lamp;
    update();
}

QSize AirLamp::sizeHint() const { return {ZRDesign::lampSize + 2, ZRDesign::lampSize + 2}; }

void AirLamp::paintEvent(QPaintEvent*) {
    const ZRColorScheme colors = ZRColor::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = ZRDesign::lampSize;
    const QRectF dot((width() - size) / 2, (height() - size) / 2, size, size);
    switch (m_lamp) {
        case AirPresentation::Lamp::lit:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.live);
            painter.drawEllipse(dot);
            break;
        case AirPresentation::Lamp::frozen: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.frozen);
            painter.drawEllipse(dot);
            painter.setBrush(colors.onAccent);
            const double barWidth = size * 0.16;
            const double barHeight = size * 0.5;
            const double top = dot.center().y() - barHeight / 2;
            painter.drawRect(QRectF(dot.center().x() - barWidth * 1.5, top, barWidth, barHeight));
            painter.drawRect(QRectF(dot.center().x() + barWidth * 0.5, top, barWidth, barHeight));
            break;
        }
        case AirPresentation::Lamp::standby:
            painter.setPen(QPen(colors.standby, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
            break;
        case AirPresentation::Lamp::blanked:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.blanked);
            painter.drawEllipse(dot);
            painter.setPen(QPen(colors.onAccent, 2));
            painter.drawLine(dot.topLeft() + QPointF(size * 0.25, size * 0.25),
                             dot.bottomRight() - QPointF(size * 0.25, size * 0.25));
            break;
    }
}

}  // namespace zoriva
