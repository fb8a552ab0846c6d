/*
 * Keeps one DisplayRow per display tile in the snapshot, in the snapshot's order. On each snapshot
 * change, refresh deletes rows whose display has gone, creates rows for new IDs, re-presents every
 * row with the current air state and re-appends it to the column. Each row shows a number on an
 * identity-colour chip, the name, a readability badge, a status and share and blank buttons. The
 * buttons send their intents straight to the model.
 */
#include "zoriva/widgets/DisplayList.hpp"

#include <set>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "zoriva/ui/DisplayRowPresentation.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ReadabilityBadge.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// Fixes the number label's size, which is also the chip that paintEvent draws behind it.
constexpr int numberBadgeSize = 22;

ButtonAction buttonAction(const DisplayRowButton& button) {
    return {button.title, button.help, button.intent, button.requiresHold};
}

void setUp(ActionButton& button, const DisplayRowButton& presentation) {
    button.setAction(buttonAction(presentation));
    button.setAccessibleName(qt(presentation.accessibleName));
}

}  // namespace

DisplayList::DisplayList(StageModel& model, ActionButton::Clock clock, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_clock(std::move(clock)),
      m_column(new QVBoxLayout(this)),
      m_observation(model, [this](StageModel::Field field) {
          if (field == StageModel::Field::snapshot) refresh();
      }) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(ZRDesign::spacingTight);
    refresh();
}

DisplayRow* DisplayList::row(const DisplayID& id) const {
    const auto at = m_rows.find(id);
    // Returns null when no row exists for the ID.
    return at == m_rows.end() ? nullptr : at->second;
}

void DisplayList::refresh() {
    const StageSnapshot& snapshot = m_model.snapshot();
    std::set<DisplayID> present;
    for (const DisplayTile& tile : snapshot.tiles) present.insert(tile.id);
    for (auto at = m_rows.begin(); at != m_rows.end();) {
        if (present.count(at->first) == 0) {
            // Deleting the row also removes it from the layout and from this widget's children.
            delete at->second;
            at = m_rows.erase(at);
        } else {
            ++at;
        }
    }
    for (const DisplayTile& tile : snapshot.tiles) {
        // operator[] inserts a null entry for a new ID, which is filled on the next line.
        DisplayRow*& row = m_rows[tile.id];
        if (row == nullptr) row = new DisplayRow(m_model, m_clock, this);
        row->present(tile, snapshot.air);
        // Removing and re-adding moves each row to the end, so after the loop the column order
        // matches the tiles.
        m_column->removeWidget(row);
        m_column->addWidget(row);
    }
}

DisplayRow::DisplayRow(StageModel& model, ActionButton::Clock clock, QWidget* parent)
    : QWidget(parent),
      m_number(new QLabel(this)),
      m_name(new QLabel(this)),
      m_status(new QLabel(this)),
      m_badge(new ReadabilityBadge(this)),
      m_share(new ActionButton(clock, this)),
      m_blank(new ActionButton(clock, this)) {
    m_number->setFixedSize(numberBadgeSize, numberBadgeSize);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setFont(ZRType::headline(font()));
    m_status->setFont(ZRType::caption(font()));
    // Reserves room for the text "LOCKED" plus 4 pixels, so the status column keeps at least that
    // width as its text changes.
    m_status->setMinimumWidth(QFontMetrics(m_status->font()).horizontalAdvance(qt("LOCKED")) + 4);
    // Plain text keeps display names from being read as rich text.
    m_name->setTextFormat(Qt::PlainText);
    for (ActionButton* button : {m_share, m_blank}) {
        connect(button, &ActionButton::triggered, this, [&model](const UserIntent& intent) { model.send(intent); });
    }

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(ZRDesign::spacing, ZRDesign::spacingTight, ZRDesign::spacing, ZRDesign::spacingTight);
    line->setSpacing(ZRDesign::spacing);
    line->addWidget(m_number);
    line->addWidget(m_name, 1);
    line->addWidget(m_badge);
    line->addWidget(m_status);
    line->addWidget(m_share);
    line->addWidget(m_blank);
}

void DisplayRow::present(const DisplayTile& tile, AirState air) {
    // The tile is kept for paintEvent, which colours the chip from it.
    m_tile = tile;
    const DisplayRowPresentation row = DisplayRowPresentation::resolve(tile, air);
    m_number->setText(qt(row.number));
    m_name->setText(qt(row.name));
    m_status->setText(qt(row.status));
    m_badge->setPresentation(row.readability);
    setUp(*m_share, row.share);
    // The blank button appears only when the presentation offers one; otherwise it is hidden and
    // keeps its old action.
    if (row.blank) setUp(*m_blank, *row.blank);
    m_blank->setVisible(row.blank.has_value());
    update();
}

// The number sits on a chip of the display's identity colour.
void DisplayRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZRColorScheme colors = ZRColor::of(*this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surface);
    // The row's card, inset half a pixel so its antialiased edge stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ZRDesign::cornerRadius, ZRDesign::cornerRadius);
    QColor chip = ZRColor::identity(m_tile.colorIndex, appearanceOf(palette()));
    // Displays not in the picture get a chip at 35% opacity.
    if (!m_tile.isShared || m_tile.isNeverShare) chip.setAlphaF(0.35f);
    painter.setBrush(chip);
    // The chip is drawn at the label's geometry, and the label paints its number over it.
    painter.drawRoundedRect(QRectF(m_number->geometry()), 5, 5);
}

}  // namespace zoriva
