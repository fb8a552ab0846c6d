// The application's style with its check boxes drawn from the palette's own
// colours: an outline mixed from the text over the field, so an unchecked box
// shows on a dark window as well as a light one (Fusion darkens the window
// colour for it, which vanishes on dark), and an accent fill with a tick when
// checked, like the other chosen controls.
#pragma once

#include <QProxyStyle>

namespace zoriva {

class CheckBoxStyle final : public QProxyStyle {
public:
    // Wraps `base`, or the application's default style when none; owns it.
    explicit CheckBoxStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace zoriva
