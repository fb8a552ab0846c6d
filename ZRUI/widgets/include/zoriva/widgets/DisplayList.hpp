// One row per display in desk order: its number in its colour, its name,
// status word and readability badge, and the buttons that share, blank and
// unlock it. Rows are kept per display, so a change to one display leaves a
// hold on another display's button alone; a display that goes away takes
// its row, and any hold on it, with it.
#pragma once

#include <map>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ActionButton.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class DisplayRow;
class ReadabilityBadge;

class DisplayList : public QWidget {
public:
    DisplayList(StageModel& model, ActionButton::Clock clock, QWidget* parent = nullptr);

    // The row of `id`, null when the display has none.
    DisplayRow* row(const DisplayID& id) const;
    std::size_t rowCount() const { return m_rows.size(); }

private:
    void refresh();

    StageModel& m_model;
    ActionButton::Clock m_clock;
    QVBoxLayout* m_column;
    std::map<DisplayID, DisplayRow*> m_rows;
    ModelObservation m_observation;
};

class DisplayRow : public QWidget {
public:
    DisplayRow(StageModel& model, ActionButton::Clock clock, QWidget* parent = nullptr);

    void present(const DisplayTile& tile, AirState air);
    ActionButton& shareButton() { return *m_share; }
    ActionButton& blankButton() { return *m_blank; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisplayTile m_tile;
    QLabel* m_number;
    QLabel* m_name;
    QLabel* m_status;
    ReadabilityBadge* m_badge;
    ActionButton* m_share;
    ActionButton* m_blank;
};

}  // namespace zoriva
