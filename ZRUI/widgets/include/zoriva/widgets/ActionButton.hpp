// A button that raises one intent. An action that requires the hold fires
// only after the button has been held down for HoldToConfirm's half second,
// by pointer or by the space bar, and fills with progress while held; a
// release outside the button, or the focus leaving it, drops the hold.
//
// Giving the button a different action cancels a hold in progress: when the
// model changes under a held button (panic arrives while "Go live" is held),
// the hold never fires the intent of a state that is gone.
//
// The button draws in the desktop's style, or in a ButtonLook of its own
// (the HUD's filled buttons, which float over any picture).
#pragma once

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
    // Checks a hold in progress against the clock; the hold timer calls it.
    void pollHold();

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
    void beginHold();
    void endHold(bool fireIfDue);
    void cancelHold();
    void fire();

    std::optional<ButtonAction> m_action;
    std::optional<ButtonLook> m_look;  // none: the desktop's style
    HoldToConfirm m_hold;
    QTimer m_holdTimer;
    Clock m_clock;
};

}  // namespace zoriva
