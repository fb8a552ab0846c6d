// What an edge tally draws: a bar in the display's identity colour, solid when
// viewers see the display large, segmented when they see it as context,
// hatched when it is blanked, and a tab with the display's number.
#pragma once

#include <QWidget>

#include "zoriva/ui/EdgeTallyEntry.hpp"

namespace zoriva {

class EdgeTallyView final : public QWidget {
public:
    explicit EdgeTallyView(QWidget* parent = nullptr);

    void setEntry(const EdgeTallyEntry& entry);
    const EdgeTallyEntry& entry() const { return m_entry; }

    // The bar and the badge: all the tally covers of its window.
    QRegion covered() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EdgeTallyEntry m_entry{};
};

}  // namespace zoriva
