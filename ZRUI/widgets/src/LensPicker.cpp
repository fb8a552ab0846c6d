/*
 * Offers lens settings in a combo box with a wrapped summary of the current one below. Each
 * snapshot notification rebuilds the offered list if it changed and selects the current setting.
 * Picking an item sends SetLens with the setting at that index.
 */
#include "zoriva/widgets/LensPicker.hpp"

#include <algorithm>

#include <QSignalBlocker>
#include <QVBoxLayout>

#include "zoriva/ui/LensWords.hpp"
#include "zoriva/ui/PopoverWords.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

std::vector<LensSetting> offeredSettings(const LensSetting& current) {
    // The list is Off, Auto and Window, then one zoom per step.
    std::vector<LensSetting> settings{lens::Off{}, lens::Auto{}, lens::Window{}};
    for (const double factor : lens::zoomSteps) settings.push_back(lens::Zoom{factor});
    // A factor loaded from an older choice stays visible rather than reading as another setting.
    if (std::find(settings.begin(), settings.end(), current) == settings.end()) settings.push_back(current);
    return settings;
}

}  // namespace

LensPicker::LensPicker(StageModel& model, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_menu(new QComboBox(this)),
      m_summary(new QLabel(this)),
      m_observation(model, [this](StageModel::Field field) {
          if (field == StageModel::Field::snapshot) refresh();
      }) {
    m_menu->setAccessibleName(qt(PopoverWords::lensTitle));
    m_summary->setWordWrap(true);
    m_summary->setFont(ZRType::caption(font()));
    m_summary->setForegroundRole(QPalette::PlaceholderText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacingTight);
    column->addWidget(m_menu);
    column->addWidget(m_summary);

    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        // A stale or negative index is ignored.
        if (index >= 0 && index < int(m_settings.size())) m_model.send(intent::SetLens{m_settings[std::size_t(index)]});
    });
    refresh();
}

void LensPicker::refresh() {
    const LensSetting& current = m_model.snapshot().lens;
    // Silences the combo's signals while items are replaced and reselected.
    const QSignalBlocker blocker(m_menu);
    const auto settings = offeredSettings(current);
    // Items are rebuilt only when the offered list changes; otherwise only the selection moves.
    if (settings != m_settings) {
        m_settings = settings;
        m_menu->clear();
        for (const LensSetting& setting : m_settings) {
            m_menu->addItem(qt(title(setting)));
            m_menu->setItemData(m_menu->count() - 1, qt(summary(setting)), Qt::ToolTipRole);
        }
    }
    const auto at = std::find(m_settings.begin(), m_settings.end(), current);
    // offeredSettings always includes the current setting, so a match is always found.
    m_menu->setCurrentIndex(int(at - m_settings.begin()));
    m_summary->setText(qt(summary(current)));
}

}  // namespace zoriva
