// Every window of the application carries WM_CLASS "zoriva", whatever the
// program was started as: capture knows the application's windows by that
// class and always leaves them out of the shared picture.
#pragma once

class QWidget;

namespace zoriva {

// Creates `window`'s native window if needed and marks it. Does nothing on a
// platform without X11 windows (offscreen).
void markAsZoriva(QWidget& window);

}  // namespace zoriva
