#include "zoriva/widgets/KeymapView.hpp"

#include <QEvent>
#include <QLabel>

#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

KeymapView::KeymapView(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(ZRDesign::spacingWide);
    m_grid->setVerticalSpacing(ZRDesign::spacingTight);
}

void KeymapView::setEntries(const std::vector<KeymapEntry>& entries) {
    m_entries = entries;
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ZRColorScheme colors = ZRColor::of(*this);
    int row = 0;
    for (const KeymapEntry& entry : entries) {
        auto* title = new QLabel(qt(entry.title), this);
        auto* keys = new QLabel(qt(entry.keys), this);
        keys->setFont(ZRType::code(font()));
        m_grid->addWidget(title, row, 0);
        m_grid->addWidget(keys, row, 1);
        if (entry.conflict) {
            auto* conflict = new QLabel(qt(*entry.conflict), this);
            conflict->setFont(ZRType::caption(font()));
            QPalette warn;
            warn.setColor(QPalette::WindowText, colors.warn);
            conflict->setPalette(warn);
            m_grid->addWidget(conflict, row, 2);
        }
        ++row;
    }
    m_grid->setColumnStretch(0, 1);
}

// The conflict's colour belongs to the appearance.
void KeymapView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_entries.empty()) {
        const auto entries = m_entries;
        setEntries(entries);
    }
}

}  // namespace zoriva
