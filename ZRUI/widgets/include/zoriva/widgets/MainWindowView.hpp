// Everything Zoriva offers in one window. The left column is the Stage now:
// the permission card while capture is off, status and air control, the
// preview, the desk map and one row per display.
// The right column is how it is set up: layout and Lift, Lens, Follow, the
// outputs, the slate code and the keys.
#pragma once

#include <vector>

#include <QLabel>
#include <QWidget>

#include "zoriva/ui/KeymapEntry.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/AirPanel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class DeskMapView;
class DisplayList;
class KeymapView;
class LayoutSwitcher;
class PermissionCard;
class RouteList;
class StagePreview;

class MainWindowView : public QWidget {
public:
    MainWindowView(StageModel& model, AirPanel::Clock now, QWidget* parent = nullptr);

    void setKeymap(const std::vector<KeymapEntry>& entries);

    AirPanel& airPanel() { return *m_air; }
    bool showsPermissionCard() const;
    StagePreview& preview() { return *m_preview; }
    DeskMapView& deskMap() { return *m_deskMap; }
    DisplayList& displays() { return *m_displays; }
    LayoutSwitcher& layoutSwitcher() { return *m_layout; }
    RouteList& routes() { return *m_routes; }
    KeymapView& keymap() { return *m_keys; }

private:
    void refresh();
    QWidget* stageColumn(StageModel& model, AirPanel::Clock now);
    QWidget* setupColumn(StageModel& model);

    StageModel& m_model;
    PermissionCard* m_permission = nullptr;
    AirPanel* m_air = nullptr;
    QLabel* m_previewTitle = nullptr;
    StagePreview* m_preview = nullptr;
    DeskMapView* m_deskMap = nullptr;
    DisplayList* m_displays = nullptr;
    LayoutSwitcher* m_layout = nullptr;
    RouteList* m_routes = nullptr;
    QLabel* m_slateCode = nullptr;
    QWidget* m_slateSection = nullptr;
    KeymapView* m_keys = nullptr;
    QWidget* m_keysSection = nullptr;
    ModelObservation m_observation;
};

}  // namespace zoriva
