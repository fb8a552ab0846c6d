// The interface's colours for light and dark. Status colours come from the
// fixed palette (ZRPalette), so a display and a state look the same here as
// in the Stage picture; only the surfaces around them follow the desktop.
#pragma once

#include <cstdint>

#include <QColor>

#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/widgets/Appearance.hpp"

class QWidget;

namespace zoriva {

struct ZRColorScheme {
    QColor window;    // window and popover background
    QColor surface;   // cards and rows raised above the window
    QColor line;      // separators and outlines
    QColor ink;       // text
    QColor inkMuted;  // secondary text
    QColor accent;    // focus, the selected segment, switches that are on
    QColor onAccent;  // text on the accent
    QColor live;      // on air
    QColor frozen;    // hold
    QColor standby;   // the slate
    QColor blanked;   // panic and blanked displays
    QColor good;
    QColor warn;
    QColor bad;
};

namespace ZRColor {

ZRColorScheme scheme(Appearance appearance);
// The scheme of the appearance `widget` was given by applyAppearance.
ZRColorScheme of(const QWidget& widget);
// A display's identity colour, tuned for the appearance's background.
QColor identity(std::int64_t colorIndex, Appearance appearance);

QColor toQColor(const RGBA& color);

}  // namespace ZRColor

}  // namespace zoriva
