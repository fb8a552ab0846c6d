// The Follow setting: a menu of the four modes and the sentence of the
// current one. Choosing a mode sends setFollow; the menu shows what the model
// says, so a mode changed by a hotkey shows here too.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class FollowPicker : public QWidget {
public:
    FollowPicker(StageModel& model, QWidget* parent = nullptr);

    QComboBox& menu() { return *m_menu; }

private:
    void refresh();

    StageModel& m_model;
    QComboBox* m_menu;
    QLabel* m_summary;
    ModelObservation m_observation;
};

}  // namespace zoriva
