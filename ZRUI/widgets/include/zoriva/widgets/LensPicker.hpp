// The Lens setting: a menu of Off, Auto, Window and the zoom steps, with the
// summary of the current setting. Choosing one sends setLens.
#pragma once

#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "zoriva/foundation/LensSetting.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class LensPicker : public QWidget {
public:
    LensPicker(StageModel& model, QWidget* parent = nullptr);

    QComboBox& menu() { return *m_menu; }

private:
    void refresh();

    StageModel& m_model;
    QComboBox* m_menu;
    QLabel* m_summary;
    std::vector<LensSetting> m_settings;  // one per menu entry
    ModelObservation m_observation;
};

}  // namespace zoriva
