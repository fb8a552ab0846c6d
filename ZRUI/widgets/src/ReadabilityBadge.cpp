/*
 * Shows a short readability note as a caption-sized label led by a small coloured shape.
 * setPresentation sets the text, the spoken name and the visibility, and paintEvent draws both the
 * text and the shape in the tone's colour, taken from the appearance the widget inherits. With no
 * presentation the badge is hidden and paints nothing.
 */
#include "zoriva/widgets/ReadabilityBadge.hpp"

#include <QPainter>
#include <QPainterPath>

#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// Side of the shape's square box in pixels; the label's indent reserves this plus a 6 px gap, 14
// px in all, for it.
constexpr int shapeSize = 8;

QColor toneColor(ReadabilityTone tone, const ZRColorScheme& colors) {
    switch (tone) {
        case ReadabilityTone::good: return colors.good;
        case ReadabilityTone::warn: return colors.warn;
        case ReadabilityTone::neutral: return colors.inkMuted;
    }
    // Reached only for a tone value outside the listed cases.
    return colors.inkMuted;
}

}  // namespace

ReadabilityBadge::ReadabilityBadge(QWidget* parent) : QLabel(parent) {
    setFont(ZRType::caption(font()));
    setIndent(shapeSize + 6);
    // Hidden until a presentation arrives.
    hide();
}

void ReadabilityBadge::setPresentation(const std::optional<ReadabilityPresentation>& presentation) {
    m_presentation = presentation;
    setText(presentation ? qt(presentation->text) : QString());
    setAccessibleName(presentation ? qt(presentation->spoken) : QString());
    setVisible(presentation.has_value());
}

// Drawn here rather than by QLabel: the tone's colour depends on the
// appearance the label inherits, which a palette of its own would pin.
void ReadabilityBadge::paintEvent(QPaintEvent*) {
    if (!m_presentation) return;
    const QColor color = toneColor(m_presentation->tone, ZRColor::of(*this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    painter.setFont(font());
    // The text starts after the indent, leaving the shape's strip free.
    painter.drawText(contentsRect().adjusted(indent(), 0, 0, 0), int(alignment()), text());
    // One pixel in from the left and centred vertically: a 20 px tall badge puts the box at y = 6.
    const QRectF box(1, (height() - shapeSize) / 2.0, shapeSize, shapeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (m_presentation->shape) {
        case ReadabilityShape::circle: painter.drawEllipse(box); break;
        case ReadabilityShape::square: painter.drawRect(box); break;
        case ReadabilityShape::diamond: {
            const QPointF c = box.center();
            // A half-diagonal of 4.5 lets the diamond's points reach half a pixel past the box, so
            // it looks as large as the circle and the square.
            const double r = shapeSize / 2.0 + 0.5;
            painter.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)}));
            break;
        }
        case ReadabilityShape::ring:
            painter.setPen(QPen(color, 1.5));
            painter.setBrush(Qt::NoBrush);
            // Inset by half the 1.5 px stroke so the ring's outer edge stays on the box.
            painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
            break;
    }
}

}  // namespace zoriva
