// Light or dark: the interface follows the desktop's palette, read from the
// window colour the platform theme gives the application.
#pragma once

#include <cstdint>

class QPalette;
class QWidget;

namespace zoriva {

enum class Appearance : std::uint8_t { light, dark };

// Dark when the palette's window colour is darker than mid grey.
Appearance appearanceOf(const QPalette& palette);

// The desktop's appearance now.
Appearance desktopAppearance();

// Gives `topLevel` and its children the palette of `appearance`; the
// custom-drawn views read their colours back from it (ZRColor::of).
void applyAppearance(QWidget& topLevel, Appearance appearance);

}  // namespace zoriva
