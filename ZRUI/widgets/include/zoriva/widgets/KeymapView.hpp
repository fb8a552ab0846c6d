// The global hotkeys: what each does, its keys, and, in the warning colour,
// why it may not work.
#pragma once

#include <vector>

#include <QGridLayout>
#include <QWidget>

#include "zoriva/ui/KeymapEntry.hpp"

namespace zoriva {

class KeymapView : public QWidget {
public:
    explicit KeymapView(QWidget* parent = nullptr);

    void setEntries(const std::vector<KeymapEntry>& entries);

protected:
    void changeEvent(QEvent* event) override;

private:
    QGridLayout* m_grid;
    std::vector<KeymapEntry> m_entries;
};

}  // namespace zoriva
