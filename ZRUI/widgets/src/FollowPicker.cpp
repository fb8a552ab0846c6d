/*
 * Presents the follow modes in a combo box, with a wrapped caption that shows the model's summary
 * sentence. Picking an entry sends a `SetFollow` intent to the model. Snapshot changes reported by
 * the observation call `refresh`, which moves the selection and rewrites the caption to match.
 */
#include "zoriva/widgets/FollowPicker.hpp"

#include <array>

#include <QSignalBlocker>
#include <QVBoxLayout>

#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/PopoverWords.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// Combo indices equal positions in this array, and `refresh` uses `int(snapshot.follow)` as the
// index, so the enum's values must follow this same order.
constexpr std::array<FollowKind, 4> modes{FollowKind::off, FollowKind::actions, FollowKind::cursor,
                                          FollowKind::window};

}  // namespace

FollowPicker::FollowPicker(StageModel& model, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_menu(new QComboBox(this)),
      m_summary(new QLabel(this)),
      m_observation(model, [this](StageModel::Field field) {
          if (field == StageModel::Field::snapshot) refresh();
      }) {
    for (const FollowKind mode : modes) m_menu->addItem(qt(title(mode)));
    // Each item's tooltip carries that mode's summary.
    for (int i = 0; i < int(modes.size()); ++i) m_menu->setItemData(i, qt(summary(modes[std::size_t(i)])), Qt::ToolTipRole);
    m_menu->setAccessibleName(qt(PopoverWords::followTitle));
    m_summary->setWordWrap(true);
    m_summary->setFont(ZRType::caption(font()));
    m_summary->setForegroundRole(QPalette::PlaceholderText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacingTight);
    column->addWidget(m_menu);
    column->addWidget(m_summary);

    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        // The bounds check rejects indices outside the array, such as -1.
        if (index >= 0 && index < int(modes.size())) m_model.send(intent::SetFollow{modes[std::size_t(index)]});
    });
    refresh();
}

void FollowPicker::refresh() {
    const StageSnapshot& snapshot = m_model.snapshot();
    // Blocks the combo's signals while its index is set from the model.
    const QSignalBlocker blocker(m_menu);
    m_menu->setCurrentIndex(int(snapshot.follow));
    m_summary->setText(qt(sentence(snapshot)));
}

}  // namespace zoriva
