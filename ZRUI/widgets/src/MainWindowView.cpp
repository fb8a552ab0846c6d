/*
 * Lays out the main window content in two columns. The stage column holds the permission card, the
 * air panel, the preview and the display map and list. The setup column holds layout, lens,
 * follow, outputs, slate code and keys sections. Each snapshot or permission change runs refresh,
 * which shows the permission card and slate section only when needed and retitles the preview. The
 * keys section stays hidden until setKeymap gives it entries.
 */
#include "zoriva/widgets/MainWindowView.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/widgets/DeskMapView.hpp"
#include "zoriva/widgets/DisplayList.hpp"
#include "zoriva/widgets/KeymapView.hpp"
#include "zoriva/widgets/LayoutSwitcher.hpp"
#include "zoriva/widgets/PermissionCard.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/RouteList.hpp"
#include "zoriva/widgets/SettingPicker.hpp"
#include "zoriva/widgets/StagePreview.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

QLabel* sectionTitle(std::string_view text, QWidget* parent) {
    auto* label = new QLabel(qt(text), parent);
    label->setFont(ZRType::headline(parent->font()));
    return label;
}

// A titled block of the right column.
QWidget* section(std::string_view title, QWidget* content, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacing);
    column->addWidget(sectionTitle(title, block));
    content->setParent(block);
    column->addWidget(content);
    return block;
}

QVBoxLayout* columnLayout(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ZRDesign::sectionGap);
    return layout;
}

}  // namespace

MainWindowView::MainWindowView(StageModel& model, AirPanel::Clock now, QWidget* parent)
    : QWidget(parent), m_model(model), m_observation(model, [this](StageModel::Field field) {
          // Other fields are handled by the child widgets' own observers.
          if (field == StageModel::Field::snapshot || field == StageModel::Field::permission) refresh();
      }) {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(ZRDesign::margin, ZRDesign::margin, ZRDesign::margin, ZRDesign::margin);
    columns->setSpacing(ZRDesign::margin * 2);
    // The stage column gets three parts of the spare width and the setup column two.
    columns->addWidget(stageColumn(model, now), 3);
    columns->addWidget(setupColumn(model), 2);
    refresh();
}

QWidget* MainWindowView::stageColumn(StageModel& model, AirPanel::Clock now) {
    auto* column = new QWidget(this);
    auto* layout = columnLayout(column);
    m_permission = new PermissionCard(model, column);
    m_air = new AirPanel(model, now, {.showsHoldAndPanic = true}, column);
    // Starts empty; refresh supplies the title for the current air state.
    m_previewTitle = sectionTitle({}, column);
    m_preview = new StagePreview(model.preview(), column);
    // A glance at the picture; the desk map and rows below matter more.
    m_preview->setMaximumHeight(ZRDesign::previewHeight * 3 / 2);
    m_deskMap = new DeskMapView(model, column);
    m_displays = new DisplayList(model, now, column);

    auto* preview = new QVBoxLayout;
    preview->setSpacing(ZRDesign::spacing);
    preview->addWidget(m_previewTitle);
    preview->addWidget(m_preview);
    auto* desk = new QVBoxLayout;
    desk->setSpacing(ZRDesign::spacing);
    desk->addWidget(sectionTitle(MainWindowWords::displaysTitle, column));
    desk->addWidget(m_deskMap);
    desk->addWidget(m_displays);

    layout->addWidget(m_permission);
    layout->addWidget(m_air);
    layout->addLayout(preview);
    layout->addLayout(desk);
    layout->addStretch(1);
    return column;
}

QWidget* MainWindowView::setupColumn(StageModel& model) {
    auto* column = new QWidget(this);
    auto* layout = columnLayout(column);
    // These are created without parents; section() gives them one.
    m_layout = new LayoutSwitcher(model);
    m_routes = new RouteList(model);
    m_slateCode = new QLabel;
    m_slateCode->setFont(ZRType::title(ZRType::code(font())));
    m_slateCode->setToolTip(qt(MainWindowWords::slateCodeHelp));
    m_slateCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_keys = new KeymapView;

    layout->addWidget(section(MainWindowWords::layoutTitle, m_layout, column));
    // The same lens and follow menu builders the HUD uses feed these pickers.
    auto* lens = new SettingPicker(model, MainWindowWords::lensTitle, lensMenu);
    auto* follow = new SettingPicker(model, MainWindowWords::followTitle, followMenu);
    layout->addWidget(section(MainWindowWords::lensTitle, lens, column));
    layout->addWidget(section(MainWindowWords::followTitle, follow, column));
    layout->addWidget(section(MainWindowWords::outputsTitle, m_routes, column));
    m_slateSection = section(MainWindowWords::slateCodeTitle, m_slateCode, column);
    layout->addWidget(m_slateSection);
    m_keysSection = section(MainWindowWords::keysTitle, m_keys, column);
    // Hidden until setKeymap provides entries.
    m_keysSection->hide();
    layout->addWidget(m_keysSection);
    layout->addStretch(1);
    return column;
}

void MainWindowView::setKeymap(const std::vector<KeymapEntry>& entries) {
    m_keys->setEntries(entries);
    // An empty keymap hides the whole section.
    m_keysSection->setVisible(!entries.empty());
}

bool MainWindowView::showsPermissionCard() const { return !m_permission->isHidden(); }

void MainWindowView::refresh() {
    const StageSnapshot& snapshot = m_model.snapshot();
    // Shown for every permission state other than granted.
    m_permission->setVisible(m_model.permission() != PermissionState::granted);
    m_previewTitle->setText(qt(MainWindowWords::previewTitle(snapshot.air)));
    m_slateCode->setText(snapshot.slateCode ? qt(*snapshot.slateCode) : QString());
    // The section disappears when the snapshot has no slate code.
    m_slateSection->setVisible(snapshot.slateCode.has_value());
}

}  // namespace zoriva
