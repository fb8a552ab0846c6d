// A HUD button that either fires on a click or, for actions that take the
// desk on air or lift a panic, only once held for half a second: a stray
// click cannot do them. The hold works with the mouse and with the space bar.
// While held, a bar along the bottom edge fills.
#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/ui/HoldToConfirm.hpp"

namespace zoriva {

class HUDButton final : public QAbstractButton {
public:
    // What the button shows when it has no text.
    enum class Glyph { none, pause, play, panic };

    HUDButton(Scheduler& scheduler, QWidget* parent = nullptr);
    ~HUDButton() override;

    void setGlyph(Glyph glyph);
    void setFill(QColor fill, QColor ink);
    // Any hold in progress is dropped when the hold requirement changes, so a
    // hold begun for one action never fires another.
    void setRequiresHold(bool requiresHold);
    // Runs when the button confirms: on click, or at the end of a full hold.
    void setOnConfirm(std::function<void()> confirm);
    // Drops a hold in progress without firing.
    void cancelHold();

    bool requiresHold() const { return m_requiresHold; }
    bool isHolding() const { return m_hold.pressedAt.has_value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startHold();
    void endHold();
    void pollHold();
    void stopTicking();
    void confirm();

    Scheduler& m_scheduler;
    Glyph m_glyph = Glyph::none;
    QColor m_fill;
    QColor m_ink;
    bool m_requiresHold = false;
    HoldToConfirm m_hold{};
    std::optional<Scheduler::TimerID> m_tick;      // redraws the fill
    std::optional<Scheduler::TimerID> m_deadline;  // the end of a full hold
    std::function<void()> m_confirm;
};

}  // namespace zoriva
