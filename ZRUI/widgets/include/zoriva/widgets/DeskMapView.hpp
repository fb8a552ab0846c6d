// The desk map: every display drawn where it sits, numbered and coloured.
// A click, an Alt-click and the context menu act as DisplayKeyAction and
// DeskMapMenu say, always on the display as the model has it at that moment:
// a display that went away or changed while a menu was open is left alone.
// Reachable by keyboard: arrows move between displays, Space or Return
// clicks, Alt+Return Alt-clicks, the menu key opens the menu.
#pragma once

#include <optional>

#include <QWidget>

#include "zoriva/ui/DeskMapGeometry.hpp"
#include "zoriva/ui/DisplayKeyAction.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

class QMenu;

namespace zoriva {

class DeskMapView : public QWidget {
public:
    static constexpr double padding = 12;
    static constexpr double seam = 6;
    static constexpr double minimumHit = 28;

    DeskMapView(StageModel& model, QWidget* parent = nullptr);

    const DeskMapLayout& layout() const { return m_layout; }
    // The display with keyboard focus, none before the first key.
    const std::optional<DisplayID>& focusedDisplay() const { return m_focused; }

    // Acts on the display at `point` as a click (or Alt-click) would.
    void press(QPointF point, DisplayKeyGesture gesture);
    // The context menu of the display at `point`; null where there is none.
    // The caller shows it; its actions check the model again when chosen.
    QMenu* menuAt(QPointF point);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void relayout();
    std::optional<DisplayTile> tile(const DisplayID& id) const;
    std::optional<DisplayTile> tileAt(QPointF point) const;
    std::string help(const DisplayTile& tile) const;
    void act(const DisplayID& id, DisplayKeyGesture gesture);
    void moveFocus(int step);
    void paintItem(class QPainter& painter, const DeskMapLayout::Item& item, const DisplayTile& tile) const;

    StageModel& m_model;
    DeskMapLayout m_layout;
    std::optional<DisplayID> m_focused;
    ModelObservation m_observation;
};

}  // namespace zoriva
