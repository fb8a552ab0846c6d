/*
 * Turns an Appearance into the app's named colours. The dark scheme takes most of its colours from
 * the shared palette, and the light one uses mostly fixed RGB values. of picks the scheme that a
 * widget's palette implies, so the colours follow what the widget inherits.
 */
#include "zoriva/widgets/ZRColor.hpp"

#include <QWidget>

#include "zoriva/foundation/ZRPalette.hpp"

namespace zoriva::ZRColor {

// fromRgbF takes each component as a fraction from 0 to 1.
QColor toQColor(const RGBA& color) { return QColor::fromRgbF(color.r, color.g, color.b, color.a); }

ZRColorScheme scheme(Appearance appearance) {
    if (appearance == Appearance::dark) {
        // Designated initialisers must follow the member order of ZRColorScheme.
        return {
            .window = toQColor(ZRPalette::stageRaised),
            .surface = QColor(0x20, 0x23, 0x2A),
            .line = toQColor(ZRPalette::stageLine),
            .ink = toQColor(ZRPalette::stageInk),
            .inkMuted = toQColor(ZRPalette::stageInkMuted),
            .accent = QColor(0x33, 0x70, 0xDB),
            .onAccent = QColor(0xFF, 0xFF, 0xFF),
            .live = toQColor(ZRPalette::tally),
            .frozen = QColor(0x64, 0xB5, 0xF6),
            .standby = toQColor(ZRPalette::stageInkMuted),
            .blanked = toQColor(ZRPalette::statusBad),
            .good = toQColor(ZRPalette::statusGood),
            .warn = toQColor(ZRPalette::statusWarn),
            .bad = toQColor(ZRPalette::statusBad),
        };
    }
    return {
        .window = QColor(0xF4, 0xF5, 0xF7),
        .surface = QColor(0xFF, 0xFF, 0xFF),
        .line = QColor(0xD6, 0xD9, 0xDF),
        .ink = QColor(0x16, 0x18, 0x1D),
        .inkMuted = QColor(0x5A, 0x60, 0x6B),
        .accent = QColor(0x2B, 0x6D, 0xCB),
        .onAccent = QColor(0xFF, 0xFF, 0xFF),
        .live = toQColor(ZRPalette::tallyOnLight),
        .frozen = QColor(0x1E, 0x6F, 0xC8),
        .standby = QColor(0x7A, 0x80, 0x8A),
        .blanked = QColor(0xC2, 0x3B, 0x30),
        // The status greens and ambers of the palette are tuned for dark
        // backgrounds; darker shades keep the badge readable on white.
        .good = QColor(0x1E, 0x8E, 0x55),
        .warn = QColor(0xB0, 0x6A, 0x00),
        .bad = QColor(0xC2, 0x3B, 0x30),
    };
}

// Reads the palette the widget has, whether inherited or its own.
ZRColorScheme of(const QWidget& widget) { return scheme(appearanceOf(widget.palette())); }

QColor identity(std::int64_t colorIndex, Appearance appearance) {
    // The palette takes a light flag rather than the Appearance.
    return toQColor(ZRPalette::identity(colorIndex, appearance == Appearance::light));
}

}  // namespace zoriva::ZRColor
