// The five layouts as one row of segments, the current one's summary, and
// the Lift switch. Segments and switch show what the model says: a click
// asks, the engine's answer moves them.
#pragma once

#include <array>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "zoriva/foundation/LayoutKind.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class LayoutSwitcher : public QWidget {
public:
    LayoutSwitcher(StageModel& model, QWidget* parent = nullptr);

    QPushButton& segment(LayoutKind layout) { return *m_segments[std::size_t(layout)]; }
    QCheckBox& liftSwitch() { return *m_lift; }

private:
    void refresh();

    StageModel& m_model;
    std::array<QPushButton*, 5> m_segments{};
    QLabel* m_summary;
    QCheckBox* m_lift;
    ModelObservation m_observation;
};

}  // namespace zoriva
