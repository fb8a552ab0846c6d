// The outputs, one row each: title, summary, status, and a switch that asks
// the engine to start or stop it.
#pragma once

#include <vector>

#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

#include "zoriva/foundation/SinkKind.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class RouteList : public QWidget {
public:
    RouteList(StageModel& model, QWidget* parent = nullptr);

    // The switch of `kind`'s row, null when there is no such route.
    QCheckBox* routeSwitch(SinkKind kind) const;

private:
    void refresh();

    StageModel& m_model;
    QVBoxLayout* m_column;
    std::vector<std::pair<SinkKind, QCheckBox*>> m_switches;
    ModelObservation m_observation;
};

}  // namespace zoriva
