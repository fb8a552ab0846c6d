#include "zoriva/widgets/EdgeTallyWindow.hpp"

#include <QResizeEvent>

#include "zoriva/widgets/ZorivaWindowClass.hpp"

namespace zoriva {

EdgeTallyWindow::EdgeTallyWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      m_view(new EdgeTallyView(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    markAsZoriva(*this);
}

void EdgeTallyWindow::setEntry(const EdgeTallyEntry& entry) { m_view->setEntry(entry); }

void EdgeTallyWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    // Without a compositor a window has no transparent pixels: the shape
    // keeps the presenter's desk visible around the bar and the badge.
    setMask(m_view->covered());
}

}  // namespace zoriva
