/*
 * An interactive map of the displays that turns clicks, keys, context menus and tooltips into
 * intents sent to the model. m_layout comes from DeskMapGeometry::fit over the snapshot's tiles
 * and is rebuilt on snapshot changes and on resize. m_focused holds the display chosen by keyboard
 * and is cleared when that display leaves the snapshot. Hit tests go through m_layout.item and
 * then look up the current tile by ID, so a layout item whose display is gone yields nothing.
 * Every action re-reads the snapshot's air state and spotlight before choosing an intent.
 */
#include "zoriva/widgets/DeskMapView.hpp"

#include <algorithm>

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "zoriva/ui/DeskMapMenu.hpp"
#include "zoriva/ui/DisplayStatus.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// Height bounds shared by heightForWidth and minimumSizeHint.
constexpr DeskMapRange heightRange{140, 280};
constexpr int preferredWidth = 420;

QRectF toQt(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// Every state other than slate counts as on air.
bool isOnAir(AirState air) { return air != AirState::slate; }

}  // namespace

DeskMapView::DeskMapView(StageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_observation(model, [this](StageModel::Field field) {
          if (field == StageModel::Field::snapshot) refresh();
      }) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    refresh();
}

void DeskMapView::refresh() {
    // Drops focus on a display that has left the snapshot before the layout is rebuilt.
    if (m_focused && !tile(*m_focused)) m_focused.reset();
    // heightForWidth depends on the tiles, so layouts must be told the preferred size may have
    // changed.
    updateGeometry();
    relayout();
}

void DeskMapView::relayout() {
    m_layout = DeskMapGeometry::fit(m_model.snapshot().tiles, {double(width()), double(height())}, padding, seam,
                                    minimumHit);
    update();
}

void DeskMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Linear search by ID; returns a copy so callers keep it after the snapshot changes.
std::optional<DisplayTile> DeskMapView::tile(const DisplayID& id) const {
    for (const DisplayTile& candidate : m_model.snapshot().tiles) {
        if (candidate.id == id) return candidate;
    }
    return std::nullopt;
}

std::optional<DisplayTile> DeskMapView::tileAt(QPointF point) const {
    const auto item = m_layout.item({point.x(), point.y()});
    // A layout item whose display has gone gives nullopt, just like a miss.
    return item ? tile(item->id) : std::nullopt;
}

std::string DeskMapView::help(const DisplayTile& shown) const {
    const StageSnapshot& snapshot = m_model.snapshot();
    // A display that is neither shared nor never-share while on air gets the add-while-live help
    // instead of the gesture hint.
    if (!shown.isShared && !shown.isNeverShare && isOnAir(snapshot.air)) {
        return DeskMapMenu::addWhileLiveHelp(shown.number);
    }
    return DisplayKeyAction::hint(shown, snapshot.spotlight == shown.id, snapshot.air);
}

void DeskMapView::act(const DisplayID& id, DisplayKeyGesture gesture) {
    const auto current = tile(id);
    // Nothing happens when the display has gone or the gesture has no intent in this air state.
    if (!current) return;
    if (const auto intent = DisplayKeyAction::intent(*current, gesture, m_model.snapshot().air)) m_model.send(*intent);
}

void DeskMapView::press(QPointF point, DisplayKeyGesture gesture) {
    // A click outside every item does nothing and keeps the current focus.
    if (const auto item = m_layout.item({point.x(), point.y()})) {
        m_focused = item->id;
        act(item->id, gesture);
        update();
    }
}

QMenu* DeskMapView::menuAt(QPointF point) {
    const auto shown = tileAt(point);
    if (!shown) return nullptr;
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed, since the caller only pops it up and keeps no pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The ID and item are captured by value because the snapshot may change before an entry is
    // chosen.
    const DisplayID id = shown->id;
    for (const DeskMapMenuItem& item : DeskMapMenu::items(*shown, m_model.snapshot().spotlight == id)) {
        menu->addAction(qt(item.title), this, [this, id, item] {
            // The model may have moved on while the menu was open: act only
            // when the display is still there and still offers this item.
            const auto now = tile(id);
            if (!now) return;
            const auto offered = DeskMapMenu::items(*now, m_model.snapshot().spotlight == id);
            if (std::find(offered.begin(), offered.end(), item) != offered.end()) m_model.send(item.intent);
        });
    }
    return menu;
}

void DeskMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Alt-click is the secondary gesture.
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    press(event->position(), alt ? DisplayKeyGesture::secondary : DisplayKeyGesture::primary);
}

void DeskMapView::contextMenuEvent(QContextMenuEvent* event) {
    QPointF at = event->pos();
    // A menu opened by keyboard anchors at the focused tile's centre instead of the event
    // position.
    if (event->reason() == QContextMenuEvent::Keyboard && m_focused) {
        if (const auto rect = m_layout.rect(*m_focused)) at = toQt(*rect).center();
    }
    if (QMenu* menu = menuAt(at)) menu->popup(mapToGlobal(at.toPoint()));
}

void DeskMapView::moveFocus(int step) {
    if (m_layout.items.empty()) return;
    const auto& items = m_layout.items;
    auto at = std::find_if(items.begin(), items.end(), [&](const auto& item) { return m_focused == item.id; });
    const auto count = std::ptrdiff_t(items.size());
    // Adding count keeps the left operand non-negative for a step of -1: with 4 items, index 0
    // steps to (0-1+4)%4 = 3, the last. With no focus, or focus on an item no longer laid out, the
    // first item is chosen whatever the step.
    const std::ptrdiff_t index = at == items.end() ? 0 : ((at - items.begin()) + step + count) % count;
    m_focused = items[std::size_t(index)].id;
    // The accessible description follows focus so screen readers announce what the key would do.
    if (const auto focused = tile(*m_focused)) setAccessibleDescription(qt(help(*focused)));
    update();
}

void DeskMapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            moveFocus(-1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            moveFocus(1);
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without focus the key does nothing but is still consumed.
            if (m_focused) {
                const bool alt = event->modifiers().testFlag(Qt::AltModifier);
                act(*m_focused, alt ? DisplayKeyGesture::secondary : DisplayKeyGesture::primary);
            }
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool DeskMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto shown = tileAt(help->pos())) {
            QToolTip::showText(help->globalPos(), qt(this->help(*shown)), this);
        } else {
            QToolTip::hideText();
        }
        // The tooltip event counts as handled even when it only hides the text.
        return true;
    }
    return QWidget::event(event);
}

QSize DeskMapView::sizeHint() const { return {preferredWidth, heightForWidth(preferredWidth)}; }

QSize DeskMapView::minimumSizeHint() const { return {160, int(heightRange.minimum)}; }

int DeskMapView::heightForWidth(int width) const {
    // Adding 0.5 before truncation rounds a non-negative height to the nearest pixel.
    return int(DeskMapGeometry::preferredHeight(m_model.snapshot().tiles, width, padding, heightRange) + 0.5);
}

void DeskMapView::paintItem(QPainter& painter, const DeskMapLayout::Item& item, const DisplayTile& shown) const {
    const ZRColorScheme colors = ZRColor::of(*this);
    const Appearance appearance = appearanceOf(palette());
    const QRectF rect = toQt(item.rect);
    const QColor identity = ZRColor::identity(shown.colorIndex, appearance);
    const DisplayStatus status = displayStatus(shown, m_model.snapshot().air);
    const bool spotlit = m_model.snapshot().spotlight == shown.id;

    QPainterPath shape;
    shape.addRoundedRect(rect, 4, 4);
    QColor fill = identity;
    // Tiles not in the picture are drawn in their identity colour at 22% opacity.
    if (!shown.isShared || shown.isNeverShare) fill.setAlphaF(0.22f);
    painter.fillPath(shape, fill);
    if (shown.isNeverShare || status == DisplayStatus::blank) {
        // Hatching says "not in the picture" without relying on colour.
        painter.save();
        painter.setClipPath(shape);
        painter.setPen(QPen(shown.isNeverShare ? colors.inkMuted : colors.blanked, 1.5));
        // Stripes at 45 degrees, 8 pixels apart: each spans the tile's height sideways, and
        // starting one height left of the tile covers the bottom-left corner; the clip trims them
        // to the rounded shape.
        for (double x = rect.left() - rect.height(); x < rect.right(); x += 8) {
            painter.drawLine(QPointF(x, rect.bottom()), QPointF(x + rect.height(), rect.top()));
        }
        painter.restore();
    }
    // A spotlit tile gets a 3-pixel ink border, others a 1-pixel darker identity border.
    painter.setPen(QPen(spotlit ? colors.ink : identity.darker(120), spotlit ? 3 : 1));
    painter.drawPath(shape);
    // The dashed focus ring sits 3 pixels outside the tile and shows only while the widget itself
    // has keyboard focus.
    if (m_focused == shown.id && hasFocus()) {
        painter.setPen(QPen(colors.accent, 2, Qt::DashLine));
        painter.drawRoundedRect(rect.adjusted(-3, -3, 3, 3), 6, 6);
    }

    QFont number = ZRType::title(font());
    painter.setFont(number);
    // White numbers on full-colour shared tiles, ink on the faded ones.
    painter.setPen(shown.isShared && !shown.isNeverShare ? QColor(Qt::white) : colors.ink);
    painter.drawText(rect, Qt::AlignCenter, QString::number(shown.number));
}

void DeskMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty layout shows a placeholder message instead of tiles.
    if (m_layout.items.empty()) {
        painter.setPen(ZRColor::of(*this).inkMuted);
        painter.drawText(rect(), Qt::AlignCenter, qt(DeskMapMenu::lookingForDisplays));
        return;
    }
    for (const DeskMapLayout::Item& item : m_layout.items) {
        // Items whose display has left the snapshot are skipped.
        if (const auto shown = tile(item.id)) paintItem(painter, item, *shown);
    }
}

}  // namespace zoriva
