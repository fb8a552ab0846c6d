/*
 * Paints one display's tally: a bar along the edge and a numbered badge tab hanging from it, both
 * sized by `EdgeTallyGeometry` from the widget's current size. `setEntry` stores the entry, sets
 * the accessible name from the state's word and schedules a repaint. The bar's pattern and the
 * badge's fill depend on the state, and nothing is drawn when the state is hidden. `covered`
 * reports the bar and badge area, which the owning window uses as its mask.
 */
#include "zoriva/widgets/EdgeTallyView.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/ui/EdgeTallyGeometry.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"

namespace zoriva {

namespace {

// The segmented bar repeats every 36 points: on a bar 100 wide, dashes start at 0, 36 and 72, and
// the last one is cut to 28.
constexpr double segment = 24;  // a dash of the segmented bar and the gap after it, in points
constexpr double gap = 12;
// Stripes are spaced 10 points apart horizontally.
constexpr double stripe = 10;   // the hatching's period along the bar

QRectF toQRectF(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

QRectF barRect(const QWidget& view) {
    return toQRectF(EdgeTallyGeometry::bar({double(view.width()), double(view.height())}));
}

QRectF badgeRect(const QWidget& view) {
    return toQRectF(EdgeTallyGeometry::badge({double(view.width()), double(view.height())}));
}

// The two lower corners are rounded with quadratic curves that use the corner itself as control
// point, over a radius of 5.
QPainterPath tabShape(const QRectF& badge) {
    // Square where it hangs from the bar, rounded below.
    const double r = 5;
    QPainterPath path;
    path.moveTo(badge.topLeft());
    path.lineTo(badge.topRight());
    path.lineTo(badge.right(), badge.bottom() - r);
    path.quadTo(badge.bottomRight(), QPointF(badge.right() - r, badge.bottom()));
    path.lineTo(badge.left() + r, badge.bottom());
    path.quadTo(badge.bottomLeft(), QPointF(badge.left(), badge.bottom() - r));
    path.closeSubpath();
    return path;
}

void drawBar(QPainter& painter, const QRectF& bar, EdgeTallyState state, const QColor& identity,
             const QColor& dark) {
    switch (state) {
        case EdgeTallyState::live: painter.fillRect(bar, identity); break;
        case EdgeTallyState::seen:
            for (double x = bar.left(); x < bar.right(); x += segment + gap) {
                // `std::min` shortens the final dash so it ends at the bar's right edge.
                painter.fillRect(QRectF(x, bar.top(), std::min(segment, bar.right() - x), bar.height()), identity);
            }
            break;
        case EdgeTallyState::blank: {
            painter.fillRect(bar, dark);
            painter.save();
            painter.setClipRect(bar);
            painter.setRenderHint(QPainter::Antialiasing);
            // The lines run at 45 degrees, so the horizontal period of 10 means a perpendicular
            // spacing of 10 divided by the square root of 2, about 7.07. A pen half that wide,
            // about 3.54, gives stripes and gaps of equal width.
            painter.setPen(QPen(identity, stripe / 2 / std::sqrt(2.0)));
            // Starting one bar height to the left lets the first diagonal cover the bar's left
            // end; each line climbs the full height over the same horizontal distance.
            for (double x = bar.left() - bar.height(); x < bar.right(); x += stripe) {
                painter.drawLine(QPointF(x, bar.bottom()), QPointF(x + bar.height(), bar.top()));
            }
            painter.restore();
            break;
        }
        case EdgeTallyState::hidden: break;
    }
}

}  // namespace

EdgeTallyView::EdgeTallyView(QWidget* parent) : QWidget(parent) {}

void EdgeTallyView::setEntry(const EdgeTallyEntry& entry) {
    m_entry = entry;
    setAccessibleName(qt(word(entry.state)));
    update();
}

QRegion EdgeTallyView::covered() const {
    // `toAlignedRect` rounds outward, so the mask never cuts into antialiased edges.
    return QRegion(barRect(*this).toAlignedRect()).united(badgeRect(*this).toAlignedRect());
}

void EdgeTallyView::paintEvent(QPaintEvent*) {
    if (m_entry.state == EdgeTallyState::hidden) return;
    QPainter painter(this);
    const QColor identity = ZRColor::toQColor(ZRPalette::identity(m_entry.colorIndex));
    const QColor dark = ZRColor::toQColor(ZRPalette::stage);
    drawBar(painter, barRect(*this), m_entry.state, identity, dark);

    const QRectF badge = badgeRect(*this);
    // A live tally gets a solid badge with a white number; every other state gets a dark badge
    // outlined and numbered in the identity colour.
    const bool solid = m_entry.state == EdgeTallyState::live;
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath tab = tabShape(badge);
    painter.fillPath(tab, solid ? identity : dark);
    if (!solid) painter.strokePath(tab, QPen(identity, 2));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(solid ? QColor(Qt::white) : identity);
    painter.drawText(badge, Qt::AlignCenter, QString::number(m_entry.number));
}

}  // namespace zoriva
