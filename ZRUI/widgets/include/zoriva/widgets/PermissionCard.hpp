// What the popover shows instead of its controls while screen capture is not
// possible: why Zoriva needs it, what to do, and the two ways to act.
#pragma once

#include <QPushButton>
#include <QWidget>

#include "zoriva/ui/StageModel.hpp"

namespace zoriva {

class PermissionCard : public QWidget {
public:
    PermissionCard(StageModel& model, QWidget* parent = nullptr);

    QPushButton& allowButton() { return *m_allow; }
    QPushButton& settingsButton() { return *m_settings; }

private:
    QPushButton* m_allow;
    QPushButton* m_settings;
};

}  // namespace zoriva
