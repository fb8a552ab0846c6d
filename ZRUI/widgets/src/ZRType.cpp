/*
 * Derives the app's text styles from a base font by scaling its size and setting a weight.
 */
#include "zoriva/widgets/ZRType.hpp"

#include <QFontDatabase>

namespace zoriva::ZRType {

namespace {

// Point sizes scale with the desktop font; a font given in pixels keeps its pixels.
QFont scaled(const QFont& base, double factor, QFont::Weight weight) {
    QFont font = base;
    if (base.pointSizeF() > 0) {
        // A 10 pt base makes an 8.6 pt caption.
        font.setPointSizeF(base.pointSizeF() * factor);
    } else {
        // pointSizeF is -1 for a font sized in pixels: a 14 px base makes a 12 px caption (14 ×
        // 0.86 + 0.5 = 12.54, truncated).
        font.setPixelSize(int(base.pixelSize() * factor + 0.5));
    }
    font.setWeight(weight);
    return font;
}

}  // namespace

QFont caption(const QFont& base) { return scaled(base, 0.86, QFont::Normal); }
QFont body(const QFont& base) { return scaled(base, 1.0, QFont::Normal); }
QFont headline(const QFont& base) { return scaled(base, 1.08, QFont::DemiBold); }
QFont title(const QFont& base) { return scaled(base, 1.45, QFont::Bold); }

QFont airWord(const QFont& base) {
    QFont font = scaled(base, 1.9, QFont::Black);
    font.setLetterSpacing(QFont::PercentageSpacing, 106);
    return font;
}

QFont code(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The fixed-width system font keeps its own size when the base is given in pixels.
    if (base.pointSizeF() > 0) font.setPointSizeF(base.pointSizeF() * 1.08);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace zoriva::ZRType
