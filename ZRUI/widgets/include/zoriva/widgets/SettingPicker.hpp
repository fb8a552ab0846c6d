// A setting chosen from a menu, with a line under it saying what the current
// choice does: Follow and Lens in the popover and the main window. Choosing
// an entry sends its intent; the menu shows what the model says, so a setting
// changed by a hotkey shows here too.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"
#include "zoriva/widgets/SettingMenu.hpp"

namespace zoriva {

class SettingPicker : public QWidget {
public:
    using Reader = std::function<SettingMenu(const StageSnapshot&)>;

    // `model` must outlive the picker.
    SettingPicker(StageModel& model, std::string_view accessibleName, Reader read, QWidget* parent = nullptr);

    QComboBox& menu() { return *m_menu; }
    QLabel& line() { return *m_line; }

private:
    void refresh();

    StageModel& m_model;
    Reader m_read;
    QComboBox* m_menu;
    QLabel* m_line;
    std::vector<SettingChoice> m_choices;  // one per menu entry
    ModelObservation m_observation;
};

}  // namespace zoriva
