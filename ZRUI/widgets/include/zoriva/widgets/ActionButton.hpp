// A button that raises one intent. An action that requires the hold fires
// only after the button has been held down for HoldToConfirm's half second,
// by pointer or by the space bar, and fills with progress while held; a
// release outside the button, or the focus leaving it, drops the hold.
//
// The hold is timed on the clock while the button is held, and on the input
// events' own times at the release, so a stall of the application cannot
// stretch a short press into a hold: a hold timer tick that comes late fires
// nothing, and the release queued behind the stall is handled first.
//
// Giving the button a different action cancels a hold in progress: when the
// model changes under a held button (panic arrives while "Go live" is held),
// the hold never fires the intent of a state that is gone.
//
// The button draws in the desktop's style, or in a ButtonLook of its own
// (the HUD's filled buttons, which float over any picture).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QPushButton>
#include <QTimer>

#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/HoldToConfirm.hpp"

namespace zoriva {

struct ButtonAction {
    std::string title{};  // the accessible name, and the text unless a glyph stands for it
    std::string help{};   // the tool tip; the title serves when it is empty
    UserIntent intent{};
    bool requiresHold = false;

    bool operator==(const ButtonAction&) const = default;
};

struct ButtonLook {
    // Shown in place of the title.
    enum class Glyph { none, pause, play, panic };

    QColor fill{};
    QColor ink{};  // text, glyph, focus ring and hold progress
    Glyph glyph = Glyph::none;

    bool operator==(const ButtonLook&) const = default;
};

class ActionButton : public QPushButton {
    Q_OBJECT

public:
    // Seconds on any steady clock; holds are timed on it.
    using Clock = std::function<double()>;

    explicit ActionButton(Clock clock, QWidget* parent = nullptr);

    void setAction(const ButtonAction& action);
    const std::optional<ButtonAction>& action() const { return m_action; }
    void setLook(const ButtonLook& look);

    bool isHolding() const { return m_hold.pressedAt.has_value(); }
    double holdProgress() const;
    // The hold timer's tick: checks a hold in progress against the clock.
    // A tick more than `lateTick` seconds after the one before fires nothing.
    void pollHold();
    static constexpr double lateTick = 0.1;

    QSize sizeHint() const override;

Q_SIGNALS:
    void triggered(const zoriva::UserIntent& intent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showTitle();
    void paintLook(const ButtonLook& look);
    // `inputTime`: the event's time in milliseconds, 0 when it has none.
    void beginHold(std::uint64_t inputTime);
    void endHold(bool fireIfDue, std::uint64_t inputTime);
    // The clock's time of a release at `inputTime`, measured from the press's input time when both have one.
    double releasedAt(std::uint64_t inputTime) const;
    void cancelHold();
    void fire();

    std::optional<ButtonAction> m_action;
    std::optional<ButtonLook> m_look;  // none: the desktop's style
    HoldToConfirm m_hold;
    double m_lastTickAt = 0;
    std::uint64_t m_pressInputTime = 0;
    QTimer m_holdTimer;
    Clock m_clock;
};

}  // namespace zoriva
