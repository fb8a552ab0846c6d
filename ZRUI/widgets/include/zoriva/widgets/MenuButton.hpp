// A tool button with a menu. When the whole button opens the menu, the style
// draws the menu arrow in the button's bottom-right corner without making
// room for it, so a long title ran into it; this button keeps a column of
// the indicator's width for the arrow and centres the title beside it.
#pragma once

#include <QToolButton>

namespace zoriva {

class MenuButton : public QToolButton {
public:
    explicit MenuButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleRect() const;
    // True when the style puts the arrow in the corner rather than beside the button.
    bool arrowInCorner() const;
    int arrowColumn() const;
};

}  // namespace zoriva
