// The window of one edge tally: above everything, never managed by the
// window manager, transparent to the pointer and the keyboard, and covering
// only its bar and badge, so it never gets in the presenter's way.
#pragma once

#include <QWidget>

#include "zoriva/ui/EdgeTallyEntry.hpp"
#include "zoriva/widgets/EdgeTallyView.hpp"

namespace zoriva {

class EdgeTallyWindow final : public QWidget {
public:
    EdgeTallyWindow();

    void setEntry(const EdgeTallyEntry& entry);
    EdgeTallyView& view() const { return *m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    EdgeTallyView* m_view;  // owned by the window
};

}  // namespace zoriva
