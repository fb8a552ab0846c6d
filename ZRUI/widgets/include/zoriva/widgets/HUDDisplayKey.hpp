// One display's key on the HUD: its number in its identity colour, drawn in
// the look of its status. The key knows only which display it stands for; what
// a click does is decided from the model at the moment of the click.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QColor>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/ui/DisplayKeyAction.hpp"
#include "zoriva/ui/HUDKeyLook.hpp"

namespace zoriva {

class HUDDisplayKey final : public QAbstractButton {
public:
    using Gesture = std::function<void(const DisplayID&, DisplayKeyGesture)>;
    using ContextMenu = std::function<void(const DisplayID&, QPoint globalPosition)>;

    HUDDisplayKey(DisplayID display, QWidget* parent = nullptr);

    const DisplayID& display() const { return m_display; }
    HUDKeyLook look() const { return m_look; }

    void setLook(HUDKeyLook look, QColor identity, QColor ink, QColor line);
    // A click is `primary`, an Alt-click `secondary`.
    void setOnGesture(Gesture gesture) { m_gesture = std::move(gesture); }
    void setOnContextMenu(ContextMenu menu) { m_menu = std::move(menu); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DisplayID m_display;
    HUDKeyLook m_look = HUDKeyLook::off;
    QColor m_identity;
    QColor m_ink;
    QColor m_line;
    Gesture m_gesture;
    ContextMenu m_menu;
};

}  // namespace zoriva
