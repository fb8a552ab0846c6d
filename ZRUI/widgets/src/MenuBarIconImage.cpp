/*
 * Draws the menu bar icon for one state into a transparent square image at a single pixel size,
 * and gathers several sizes into one QIcon. The geometry layout for that size supplies every
 * rectangle. One ink colour is used throughout: full strength for the frame and the state mark,
 * and lower alpha for the rails and the held pane.
 */
#include "zoriva/widgets/MenuBarIconImage.hpp"

#include <QPainter>

namespace zoriva {

namespace {

QRectF toQt(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

QColor faded(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

QImage menuBarIconImage(const MenuBarIcon::State& state, int size, const QColor& ink) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto layout = MenuBarIcon::Geometry::layout({double(size), double(size)});
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the size but never drops below one pixel. At 16 px, 16/18 ≈ 0.89
    // becomes 1.0; at 36 px it is 2.0.
    const double stroke = std::max(1.0, size / 18.0);

    painter.setPen(QPen(ink, stroke));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge, so insetting by half the stroke keeps the whole
    // outline inside the picture area instead of clipped at the image border.
    painter.drawRect(toQt(layout.picture).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
    painter.setPen(Qt::NoPen);
    painter.fillRect(toQt(layout.upperRailPane), faded(ink, 0.6));
    painter.fillRect(toQt(layout.lowerRailPane), faded(ink, 0.6));

    const QRectF lit = toQt(layout.litPane);
    // If the state matches none of these four alternatives, the lit pane stays empty and only the
    // frame and rails are drawn.
    if (std::holds_alternative<MenuBarIcon::Live>(state)) {
        painter.fillRect(lit, ink);
    } else if (std::holds_alternative<MenuBarIcon::Hold>(state)) {
        painter.fillRect(lit, faded(ink, 0.3));
        for (const Rect& bar : layout.pauseBars) painter.fillRect(toQt(bar), ink);
    } else if (std::holds_alternative<MenuBarIcon::Panic>(state)) {
        painter.setPen(QPen(ink, stroke));
        painter.drawLine(lit.topLeft(), lit.bottomRight());
        painter.drawLine(lit.bottomLeft(), lit.topRight());
    } else if (std::holds_alternative<MenuBarIcon::NeedsAttention>(state)) {
        painter.fillRect(toQt(layout.attentionBar), ink);
    }
    return image;
}

QIcon menuBarIcon(const MenuBarIcon::State& state, const QColor& ink) {
    QIcon icon;
    // Each size is painted at its own resolution rather than scaled from one image, so QIcon can
    // hand out the nearest pixmap for a requested size.
    for (const int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(menuBarIconImage(state, size, ink)));
    return icon;
}

}  // namespace zoriva
