/*
 * A combo box plus a caption line for one setting, filled by a reader that turns the model's
 * snapshot into a SettingMenu. The picker refreshes on every snapshot change, and a user's pick
 * sends the intent stored for that row, so m_choices and the combo's rows must stay in the same
 * order.
 */
#include "zoriva/widgets/SettingPicker.hpp"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

SettingPicker::SettingPicker(StageModel& model, std::string_view accessibleName, Reader read, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_read(std::move(read)),
      m_menu(new QComboBox(this)),
      m_line(new QLabel(this)),
      m_observation(model, [this](StageModel::Field field) {
          if (field == StageModel::Field::snapshot) refresh();
      }) {
    m_menu->setAccessibleName(qt(accessibleName));
    m_line->setWordWrap(true);
    m_line->setFont(ZRType::caption(font()));
    m_line->setForegroundRole(QPalette::PlaceholderText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacingTight);
    column->addWidget(m_menu);
    column->addWidget(m_line);

    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        // Guards against an index outside the stored choices.
        if (index >= 0 && index < int(m_choices.size())) m_model.send(m_choices[std::size_t(index)].intent);
    });
    refresh();
}

void SettingPicker::refresh() {
    const SettingMenu menu = m_read(m_model.snapshot());
    // Keeps the clear, the refill and the index change from emitting the combo's signals.
    const QSignalBlocker blocker(m_menu);
    // Rows are rebuilt only when the choices differ, so a snapshot that changes only the current
    // value leaves the list as it is.
    if (menu.choices != m_choices) {
        m_choices = menu.choices;
        m_menu->clear();
        for (const SettingChoice& choice : m_choices) {
            m_menu->addItem(qt(choice.title));
            m_menu->setItemData(m_menu->count() - 1, qt(choice.summary), Qt::ToolTipRole);
        }
    }
    m_menu->setCurrentIndex(int(menu.current));
    m_line->setText(qt(menu.line));
}

}  // namespace zoriva
