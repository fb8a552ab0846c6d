/*
 * Maps the app's colour scheme onto a Qt palette and reads light or dark back from a palette.
 * applyAppearance takes the scheme for an appearance from ZRColor::scheme, builds a palette from
 * it and installs it on a top-level widget. appearanceOf classifies any palette by the lightness
 * of its active window colour. desktopAppearance applies that test to the application palette.
 */
#include "zoriva/widgets/Appearance.hpp"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "zoriva/widgets/ZRColor.hpp"

namespace zoriva {

namespace {

// Active and Inactive get the same roles, so unfocused windows look the same; the Disabled group
// overrides only backgrounds and text, and its other roles keep QPalette's defaults.
QPalette paletteFor(const ZRColorScheme& colors) {
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, colors.window);
        palette.setColor(group, QPalette::WindowText, colors.ink);
        palette.setColor(group, QPalette::Base, colors.surface);
        palette.setColor(group, QPalette::AlternateBase, colors.window);
        palette.setColor(group, QPalette::Text, colors.ink);
        palette.setColor(group, QPalette::PlaceholderText, colors.inkMuted);
        palette.setColor(group, QPalette::Button, colors.surface);
        palette.setColor(group, QPalette::ButtonText, colors.ink);
        palette.setColor(group, QPalette::BrightText, colors.onAccent);
        palette.setColor(group, QPalette::Highlight, colors.accent);
        palette.setColor(group, QPalette::HighlightedText, colors.onAccent);
        palette.setColor(group, QPalette::ToolTipBase, colors.surface);
        palette.setColor(group, QPalette::ToolTipText, colors.ink);
        palette.setColor(group, QPalette::Link, colors.accent);
        // The 3D roles are derived rather than stored: lighter(115) is 15% lighter, darker(130)
        // about 30% darker.
        palette.setColor(group, QPalette::Light, colors.surface.lighter(115));
        palette.setColor(group, QPalette::Midlight, colors.line.lighter(110));
        palette.setColor(group, QPalette::Mid, colors.line);
        palette.setColor(group, QPalette::Dark, colors.line.darker(130));
        // Black at alpha 90 of 255, so shadows stay translucent on either scheme.
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 90));
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, colors.window);
    palette.setColor(QPalette::Disabled, QPalette::Base, colors.window);
    palette.setColor(QPalette::Disabled, QPalette::Button, colors.window);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colors.inkMuted);
    palette.setColor(QPalette::Disabled, QPalette::Text, colors.inkMuted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colors.inkMuted);
    return palette;
}

}  // namespace

Appearance appearanceOf(const QPalette& palette) {
    // Lightness runs 0 to 255, and 128 splits it: a window of lightness 40 reads as dark, 200 as
    // light.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? Appearance::dark
                                                                               : Appearance::light;
}

Appearance desktopAppearance() { return appearanceOf(QGuiApplication::palette()); }

void applyAppearance(QWidget& topLevel, Appearance appearance) {
    topLevel.setPalette(paletteFor(ZRColor::scheme(appearance)));
    // Without auto-fill the window's Window colour would not paint the top-level background.
    topLevel.setAutoFillBackground(true);
}

}  // namespace zoriva
