// The tray item's panel: the air state and its buttons, a small preview of
// what the call receives, Follow and Lens, the HUD switch, and the ways to
// the main window and out. Without screen capture it shows the permission
// card instead of the controls. A frameless popup: it closes when the
// presenter clicks elsewhere or presses Escape.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/AirPanel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"
#include "zoriva/widgets/StagePreview.hpp"

namespace zoriva {

class PermissionCard;

class Popover : public QWidget {
public:
    // `model` must outlive the popover.
    Popover(StageModel& model, AirPanel::Clock now, QWidget* parent = nullptr);

    // Places the popover next to `anchor` (the tray icon's rectangle in
    // screen coordinates), inside the screen's available area, and shows it.
    void popUp(const QRect& anchor);

    bool showsPermissionCard() const;
    AirPanel& airPanel() { return *m_air; }
    StagePreview& preview() { return *m_preview; }
    QCheckBox& hudSwitch() { return *m_hud; }

private:
    void refresh();
    QWidget* makeControls(StageModel& model, AirPanel::Clock now);

    StageModel& m_model;
    // Made by makeControls, so declared before it runs.
    AirPanel* m_air = nullptr;
    StagePreview* m_preview = nullptr;
    QCheckBox* m_hud = nullptr;
    PermissionCard* m_permission;
    QWidget* m_controls;
    ModelObservation m_observation;
};

}  // namespace zoriva
