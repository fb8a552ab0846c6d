// The air state and the buttons that change it, as the popover and the main
// window show them: the lamp, the air word, the on-air timer and the spoken
// line; a status line while nothing reaches the call; the engine's notices;
// the primary and escape air actions; in the main window also Hold and Panic.
#pragma once

#include <functional>
#include <memory>

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/ActionButton.hpp"
#include "zoriva/widgets/AirLamp.hpp"
#include "zoriva/widgets/FrameWatch.hpp"
#include "zoriva/widgets/ModelObservation.hpp"

namespace zoriva {

class AirPanel : public QWidget {
public:
    // Seconds on the clock of StageModel::liveSince; the buttons time their holds on it too.
    using Clock = std::function<double()>;

    struct Options {
        bool showsHoldAndPanic = false;
    };

    // `model` must outlive the panel.
    AirPanel(StageModel& model, Clock now, Options options, QWidget* parent = nullptr);

    ActionButton& primaryButton() { return *m_primary; }
    ActionButton& escapeButton() { return *m_escape; }
    ActionButton& holdButton() { return *m_hold; }
    ActionButton& panicButton() { return *m_panic; }
    // The notices as shown, one a line; hidden when there are none.
    const QLabel& noticeLine() const { return *m_notices; }

    // Reads the model again; the panel does so by itself on every change.
    void refresh();

private:
    void refreshTimer();

    StageModel& m_model;
    Clock m_now;
    Options m_options;
    AirLamp* m_lamp;
    QLabel* m_word;
    QLabel* m_timer;
    QLabel* m_spoken;
    QLabel* m_status;
    QLabel* m_notices;
    ActionButton* m_primary;
    ActionButton* m_escape;
    ActionButton* m_hold;
    ActionButton* m_panic;
    QTimer m_tick;
    FrameWatch m_frames;
    ModelObservation m_observation;
};

}  // namespace zoriva
