// The tray item: the icon of the air state with its accessible label as the
// tooltip; a click opens the popover at the icon, and its menu offers the
// main window and quitting for trays that only show menus.
#pragma once

#include <memory>

#include <QMenu>
#include <QSystemTrayIcon>

#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"
#include "zoriva/widgets/Popover.hpp"

namespace zoriva {

class TrayItem {
public:
    // `model` must outlive the item.
    TrayItem(StageModel& model, AirPanel::Clock now);

    // False on desktops without a tray (plain X servers, Qt's offscreen platform).
    static bool isAvailable();

    void show();
    QSystemTrayIcon& icon() { return m_icon; }
    Popover& popover() { return m_popover; }

private:
    void refresh();
    void activated(QSystemTrayIcon::ActivationReason reason);

    StageModel& m_model;
    Popover m_popover;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    ModelObservation m_observation;
};

}  // namespace zoriva
