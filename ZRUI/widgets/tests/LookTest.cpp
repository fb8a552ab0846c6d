/*
 * Tests the look of the widgets. It checks that the light or dark appearance is chosen from a
 * palette's window colour and reaches widgets, that the colour schemes keep WCAG contrast, that an
 * unchecked check box stands out, and that the type scale grows from the desktop font. contrast
 * computes the WCAG 2 ratio and is shared by the scheme and check box tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPalette>
#include <QWidget>

#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {
namespace {

// WCAG 2 contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve: channel values at or below 0.04045 are scaled linearly, larger
        // ones follow the 2.4 power.
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 added to each side keeps the ratio finite for black. White on black gives 1.05 /
    // 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mid grey 0x80 must count as light while 0x35 counts as dark, which bounds where appearanceOf
// draws its line.
TEST(Appearance, FollowsTheLightnessOfThePalettesWindowColour) {
    const struct {
        QColor window;
        Appearance expected;
    } cases[] = {
        {QColor(0xEF, 0xEF, 0xEF), Appearance::light},  // Fusion's default
        {QColor(0xFF, 0xFF, 0xFF), Appearance::light},
        {QColor(0x35, 0x35, 0x35), Appearance::dark},   // Breeze Dark, Adwaita dark
        {QColor(0x00, 0x00, 0x00), Appearance::dark},
        {QColor(0x80, 0x80, 0x80), Appearance::light},  // mid grey reads as light
    };
    for (const auto& c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        EXPECT_EQ(appearanceOf(palette), c.expected) << c.window.name().toStdString();
    }
}

TEST(Appearance, AWidgetReadsBackTheSchemeItWasGiven) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QWidget window;
        applyAppearance(window, appearance);
        QWidget child(&window);
        EXPECT_EQ(ZRColor::of(window).window, ZRColor::scheme(appearance).window);
        // The child is created after applyAppearance, so the check shows the scheme also reaches
        // widgets added later.
        EXPECT_EQ(ZRColor::of(child).ink, ZRColor::scheme(appearance).ink) << "children inherit the scheme";
    }
}

// The application palette is changed here and put back at the end. A failing EXPECT does not
// return early, so the restore still runs.
TEST(Appearance, AWindowFollowsTheDesktopWhenItsPaletteChanges) {
    const QPalette desktop = QApplication::palette();
    QWidget window;
    followDesktopAppearance(window);
    EXPECT_EQ(appearanceOf(window.palette()), appearanceOf(desktop));

    QPalette dark = desktop;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    QApplication::setPalette(dark);
    // Only QApplication's palette changes, so the window must pick up the change by itself and
    // switch to the dark scheme.
    EXPECT_EQ(ZRColor::of(window).window, ZRColor::scheme(Appearance::dark).window);
    QPalette light = desktop;
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(light);
    EXPECT_EQ(ZRColor::of(window).window, ZRColor::scheme(Appearance::light).window);
    QApplication::setPalette(desktop);
}

// Text must stay readable on both backgrounds, and a status colour must
// stand out from the surface it sits on.
TEST(ZRColor, TextAndStatusColoursKeepTheirContrastInBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const ZRColorScheme c = ZRColor::scheme(appearance);
        const char* name = appearance == Appearance::light ? "light" : "dark";
        // Ink needs 7:1 on window and surface; muted ink and text on the accent need 4.5:1; each
        // status colour needs only 3:1 against the surface.
        EXPECT_GE(contrast(c.ink, c.window), 7.0) << name;
        EXPECT_GE(contrast(c.ink, c.surface), 7.0) << name;
        EXPECT_GE(contrast(c.inkMuted, c.window), 4.5) << name;
        EXPECT_GE(contrast(c.inkMuted, c.surface), 4.5) << name;
        EXPECT_GE(contrast(c.onAccent, c.accent), 4.5) << name;
        for (const QColor& status : {c.accent, c.live, c.frozen, c.blanked, c.good, c.warn, c.bad}) {
            EXPECT_GE(contrast(status, c.surface), 3.0) << name << " " << status.name().toStdString();
        }
    }
}

TEST(ZRColor, IdentityColoursAreThePalettesInEitherAppearance) {
    // Indices run from -1 to 4. The light appearance must match ZRPalette called with true as its
    // second argument.
    for (std::int64_t index = -1; index < 5; ++index) {
        EXPECT_EQ(ZRColor::identity(index, Appearance::dark), ZRColor::toQColor(ZRPalette::identity(index)));
        EXPECT_EQ(ZRColor::identity(index, Appearance::light), ZRColor::toQColor(ZRPalette::identity(index, true)));
    }
}

// An unchecked box must show as a control on either window: its edge holds
// the 3:1 contrast asked of control boundaries (WCAG 2.1, 1.4.11).
TEST(CheckBoxStyle, AnUncheckedBoxStandsOutFromTheWindowInBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        QWidget window;
        applyAppearance(window, appearance);
        QCheckBox box("HUD", &window);
        box.adjustSize();
        QStyleOptionButton option;
        option.initFrom(&box);
        // The indicator's rectangle comes from the style, so the scan covers wherever the style
        // draws the box.
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const QImage drawn = box.grab().toImage();
        const QColor windowColour = ZRColor::scheme(appearance).window;
        double strongest = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
            for (int x = indicator.left(); x <= indicator.right(); ++x) {
                // Only the strongest pixel counts, so a single edge pixel at 3:1 or more is enough
                // to pass.
                strongest = std::max(strongest, contrast(drawn.pixelColor(x, y), windowColour));
            }
        }
        EXPECT_GE(strongest, 3.0);
    }
}

// The steps must grow in the order caption, body, headline, title, airWord. Body equals the
// desktop size, and caption keeps at least 80% of it; at 11 pt, caption must be 8.8 pt or more.
TEST(ZRType, TheScaleGrowsFromTheDesktopFontAndKeepsItsFamily) {
    for (const double base : {9.0, 11.0, 16.0}) {
        QFont desktop("Inter");
        desktop.setPointSizeF(base);
        const QFont steps[] = {ZRType::caption(desktop), ZRType::body(desktop), ZRType::headline(desktop),
                               ZRType::title(desktop), ZRType::airWord(desktop)};
        EXPECT_DOUBLE_EQ(ZRType::body(desktop).pointSizeF(), base);
        for (std::size_t i = 1; i < std::size(steps); ++i) {
            EXPECT_GT(steps[i].pointSizeF(), steps[i - 1].pointSizeF()) << "step " << i << " at " << base;
            EXPECT_EQ(steps[i].family(), desktop.family());
        }
        EXPECT_GE(ZRType::caption(desktop).pointSizeF(), base * 0.8) << "captions stay legible";
    }
}

// A font sized in pixels keeps pixel sizes: a 14 px body gives a 20 px title.
TEST(ZRType, AFontGivenInPixelsScalesInPixels) {
    QFont desktop("Inter");
    desktop.setPixelSize(14);
    EXPECT_EQ(ZRType::body(desktop).pixelSize(), 14);
    EXPECT_EQ(ZRType::title(desktop).pixelSize(), 20);
}

}  // namespace
}  // namespace zoriva
