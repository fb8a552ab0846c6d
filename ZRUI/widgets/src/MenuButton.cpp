/*
 * A tool button that, when it has a menu and is not in the split MenuButtonPopup mode, widens
 * itself by the style's menu-indicator width. It then paints its label in the area left of that
 * indicator, so text never runs under the arrow. sizeHint, titleRect and paintEvent all consult
 * arrowInCorner, so the extra width and the narrowed label stay in step.
 */
#include "zoriva/widgets/MenuButton.hpp"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace zoriva {

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent) {}

bool MenuButton::arrowInCorner() const {
    return menu() != nullptr && popupMode() != QToolButton::MenuButtonPopup;
}

int MenuButton::arrowColumn() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
}

QSize MenuButton::sizeHint() const {
    QSize size = QToolButton::sizeHint();
    // Adds exactly the width that titleRect later subtracts from the right.
    if (arrowInCorner()) size.rwidth() += arrowColumn();
    return size;
}

QRect MenuButton::titleRect() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int arrow = arrowInCorner() ? arrowColumn() : 0;
    return rect().adjusted(frame, frame, -frame - arrow, -frame);
}

void MenuButton::paintEvent(QPaintEvent* event) {
    if (!arrowInCorner()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QStyleOptionToolButton title = option;
    // The frame and arrow are drawn with empty text, and the label alone is then drawn into the
    // narrowed rect, so the text is painted only once.
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    title.rect = titleRect();
    painter.drawControl(QStyle::CE_ToolButtonLabel, title);
}

}  // namespace zoriva
