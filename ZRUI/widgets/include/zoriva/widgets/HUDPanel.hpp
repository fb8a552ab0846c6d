// The director HUD's window: frameless, above other windows, never taking the
// focus when it appears, moved by dragging its background. It reports the
// pointer coming and going and every move, and sizes itself to its content.
#pragma once

#include <functional>
#include <optional>

#include <QPoint>
#include <QWidget>

namespace zoriva {

class HUDPanel final : public QWidget {
public:
    using Notification = std::function<void()>;
    using Moved = std::function<void(QPoint topLeft)>;

    // Takes `content` as its only child.
    explicit HUDPanel(QWidget* content);

    void setOnPointerEntered(Notification notification) { m_entered = std::move(notification); }
    void setOnPointerExited(Notification notification) { m_exited = std::move(notification); }
    void setOnMoved(Moved moved) { m_moved = std::move(moved); }
    // Lets the panel take the keyboard until it is next deactivated; otherwise
    // a click on the HUD leaves the keyboard with the presenter's application.
    void takeKeyboard();
    bool takesKeyboard() const;

    // The window manager or a key asked to close the panel.
    void setOnCloseRequested(Notification notification) { m_closed = std::move(notification); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Notification m_entered;
    Notification m_exited;
    Moved m_moved;
    Notification m_closed;
    std::optional<QPoint> m_grab;  // where the background was grabbed, inside the panel
};

}  // namespace zoriva
