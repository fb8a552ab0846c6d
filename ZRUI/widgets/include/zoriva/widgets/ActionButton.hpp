// A button that raises one intent. An action that requires the hold fires
// only after the button has been held down for HoldToConfirm's half second,
// by pointer or by the space bar, and fills with progress while held.
//
// Giving the button a different action cancels a hold in progress: when the
// model changes under a held button (panic arrives while "Go live" is held),
// the hold never fires the intent of a state that is gone.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPushButton>
#include <QTimer>

#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/HoldToConfirm.hpp"

namespace zoriva {

struct ButtonAction {
    std::string title{};
    std::string help{};
    UserIntent intent{};
    bool requiresHold = false;

    bool operator==(const ButtonAction&) const = default;
};

class ActionButton : public QPushButton {
    Q_OBJECT

public:
    // Seconds on any steady clock.
    using Clock = std::function<double()>;

    explicit ActionButton(QWidget* parent = nullptr);

    void setAction(const ButtonAction& action);
    const std::optional<ButtonAction>& action() const { return m_action; }
    // Replaces the steady clock, for tests.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    bool isHolding() const { return m_hold.pressedAt.has_value(); }
    double holdProgress() const;
    // Checks a hold in progress against the clock; the hold timer calls it.
    void pollHold();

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
    void beginHold();
    void endHold(bool fireIfDue);
    void cancelHold();
    void fire();

    std::optional<ButtonAction> m_action;
    HoldToConfirm m_hold;
    QTimer m_holdTimer;
    Clock m_clock;
};

}  // namespace zoriva
