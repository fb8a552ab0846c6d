/*
 * A proxy style that redraws only the check box indicator, as a rounded box coloured from the
 * option's palette, and hands every other primitive to the base style. Unchecked boxes are filled
 * with the Base colour and outlined in a blend of text and field. Checked or partly checked boxes
 * are filled with the accent and get a tick or a dash in the highlighted-text colour. When
 * disabled, the accent becomes the disabled text colour and the outline fades halfway toward the
 * field.
 */
#include "zoriva/widgets/CheckBoxStyle.hpp"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace zoriva {

namespace {

constexpr double outlineStrength = 0.55;  // share of the text colour in the outline
constexpr double cornerRadius = 3;

// Linear blend per channel with alpha dropped: share 0.55 of white over black gives a grey at
// 0.55.
QColor mixed(const QColor& over, const QColor& under, double share) {
    return QColor::fromRgbF(float(over.redF() * share + under.redF() * (1 - share)),
                            float(over.greenF() * share + under.greenF() * (1 - share)),
                            float(over.blueF() * share + under.blueF() * (1 - share)));
}

void drawTick(QPainter& painter, const QRectF& box, const QColor& ink) {
    QPainterPath tick;
    // Tick points are fractions of the box, so the mark scales with the indicator size.
    tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.70);
    tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
    // Stroke is an eighth of the box width with a floor of 1.5: a 16-pixel box gets 2, a 10-pixel
    // box 1.5.
    painter.setPen(QPen(ink, std::max(1.5, box.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

void drawDash(QPainter& painter, const QRectF& box, const QColor& ink) {
    const double y = box.center().y();
    painter.setPen(QPen(ink, std::max(1.5, box.width() / 8), Qt::SolidLine, Qt::RoundCap));
    // The dash spans the middle 44% of the box width.
    painter.drawLine(QPointF(box.left() + box.width() * 0.28, y), QPointF(box.right() - box.width() * 0.28, y));
}

}  // namespace

CheckBoxStyle::CheckBoxStyle(QStyle* base) : QProxyStyle(base) {}

void CheckBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    const QPalette& palette = option->palette;
    const bool enabled = (option->state & State_Enabled) != 0;
    const bool on = (option->state & State_On) != 0;
    const bool partly = (option->state & State_NoChange) != 0;
    const QColor field = palette.color(QPalette::Base);
    const QColor accent = enabled ? palette.color(QPalette::Highlight) : palette.color(QPalette::Disabled, QPalette::Text);
    // Disabled boxes halve the text share, so the outline moves toward the field colour.
    const QColor outline = mixed(palette.color(QPalette::Text), field, enabled ? outlineStrength : outlineStrength / 2);

    // Saving and restoring keeps this pen, brush and render hint from leaking into whatever the
    // base style paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A half-pixel inset puts the 1-pixel pen on whole pixels and keeps it inside option->rect.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen((on || partly) ? accent : outline, 1));
    painter->setBrush((on || partly) ? accent : field);
    painter->drawRoundedRect(box, cornerRadius, cornerRadius);
    const QColor ink = palette.color(QPalette::HighlightedText);
    if (on) drawTick(*painter, box, ink);
    else if (partly) drawDash(*painter, box, ink);
    painter->restore();
}

}  // namespace zoriva
