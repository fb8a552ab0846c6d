// The tray icon drawn from MenuBarIcon's layout in one ink colour, like a
// template image: the frame and rail panes always; the spotlight pane filled
// when live, dimmed under pause bars on hold, struck out in panic; a bar
// underneath when setup needs attention.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include "zoriva/ui/MenuBarIcon.hpp"

namespace zoriva {

// A square image `size` pixels wide; transparent where nothing is drawn.
QImage menuBarIconImage(const MenuBarIcon::State& state, int size, const QColor& ink);

// The icon at the sizes trays ask for.
QIcon menuBarIcon(const MenuBarIcon::State& state, const QColor& ink);

}  // namespace zoriva
