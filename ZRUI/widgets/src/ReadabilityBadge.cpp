#include "zoriva/widgets/ReadabilityBadge.hpp"

#include <QPainter>
#include <QPainterPath>

#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

namespace {

constexpr double shapeSize = 10;

void drawShape(QPainter& painter, ReadabilityShape shape, const QRectF& box, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    switch (shape) {
        case ReadabilityShape::circle: painter.drawEllipse(box); break;
        case ReadabilityShape::square: painter.drawRect(box.adjusted(1, 1, -1, -1)); break;
        case ReadabilityShape::diamond:
            painter.drawPolygon(QPolygonF{QPointF(box.center().x(), box.top()), QPointF(box.right(), box.center().y()),
                                          QPointF(box.center().x(), box.bottom()),
                                          QPointF(box.left(), box.center().y())});
            break;
        case ReadabilityShape::ring:
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colour, 2));
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
            break;
    }
}

}  // namespace

ReadabilityBadge::ReadabilityBadge(QWidget* parent) : QWidget(parent) {}

void ReadabilityBadge::setPresentation(const std::optional<ReadabilityPresentation>& presentation) {
    m_presentation = presentation;
    setVisible(presentation.has_value());
    setAccessibleName(presentation ? qt(presentation->spoken) : QString());
    updateGeometry();
    update();
}

QString ReadabilityBadge::text() const { return m_presentation ? qt(m_presentation->text) : QString(); }

QSize ReadabilityBadge::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {int(shapeSize) + ZRDesign::spacing + textWidth + 2, ZRDesign::controlHeight};
}

void ReadabilityBadge::paintEvent(QPaintEvent*) {
    if (!m_presentation) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = ZRColor::toQColor(toneColor(m_presentation->tone));
    const QRectF shape(0.5, (height() - shapeSize) / 2, shapeSize, shapeSize);
    drawShape(painter, m_presentation->shape, shape, tone);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(shapeSize + ZRDesign::spacing, 0, width() - shapeSize - ZRDesign::spacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace zoriva
