/*
 * Lists each of the model's routes as a row with a title, a summary, a status and a switch, and
 * rebuilds every row whenever the model reports that its routes changed. A click on a switch is
 * not applied locally: it sends a SetRoute intent, and the switch shows the model's state once the
 * routes come back.
 */
#include "zoriva/widgets/RouteList.hpp"

#include <QGridLayout>
#include <QLabel>

#include "zoriva/ui/RoutePresentation.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

RouteList::RouteList(StageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_column(new QVBoxLayout(this)), m_observation(model, [this](StageModel::Field field) {
          if (field == StageModel::Field::routes) refresh();
      }) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(ZRDesign::spacing);
    refresh();
}

// Linear search over the current rows' switches. It returns null for a kind with no row, and the
// pointers it returns go stale after the next refresh.
QCheckBox* RouteList::routeSwitch(SinkKind kind) const {
    for (const auto& [routeKind, toggle] : m_switches) {
        if (routeKind == kind) return toggle;
    }
    return nullptr;
}

// Few routes, rarely changing: the rows are rebuilt.
void RouteList::refresh() {
    // Deletes both the row widget and its layout item, until the column is empty.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Its switches were deleted with their rows.
    m_switches.clear();
    for (const RouteStatus& route : m_model.routes()) {
        auto* row = new QWidget(this);
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(ZRDesign::spacing);
        grid->setVerticalSpacing(0);
        auto* title = new QLabel(qt(RoutePresentation::title(route.kind)), row);
        title->setFont(ZRType::headline(font()));
        auto* summary = new QLabel(qt(RoutePresentation::summary(route.kind)), row);
        summary->setFont(ZRType::caption(font()));
        summary->setForegroundRole(QPalette::PlaceholderText);
        auto* status = new QLabel(qt(RoutePresentation::status(route)), row);
        status->setFont(ZRType::caption(font()));
        auto* toggle = new QCheckBox(row);
        toggle->setAccessibleName(qt(RoutePresentation::title(route.kind)));
        toggle->setChecked(route.isRunning);
        toggle->setEnabled(route.isAvailable);
        const SinkKind kind = route.kind;
        // clicked reports the state the box has already flipped to; undoing that flip keeps the
        // switch on the model's last answer until the new routes arrive.
        connect(toggle, &QCheckBox::clicked, this, [this, kind, toggle](bool enabled) {
            toggle->setChecked(!enabled);  // the model's answer moves it
            m_model.send(intent::SetRoute{kind, enabled});
        });
        grid->addWidget(title, 0, 0);
        grid->addWidget(status, 0, 1, Qt::AlignRight);
        // The switch spans both grid rows and is centred vertically beside the title and the
        // summary.
        grid->addWidget(toggle, 0, 2, 2, 1, Qt::AlignVCenter);
        grid->addWidget(summary, 1, 0, 1, 2);
        // Only the text column stretches, which keeps the status and the switch at the right edge.
        grid->setColumnStretch(0, 1);
        m_column->addWidget(row);
        m_switches.emplace_back(kind, toggle);
    }
}

}  // namespace zoriva
