#include "zoriva/widgets/Appearance.hpp"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QPalette>
#include <QWidget>

#include "zoriva/widgets/ZRColor.hpp"

namespace zoriva {

namespace {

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
        palette.setColor(group, QPalette::Light, colors.surface.lighter(115));
        palette.setColor(group, QPalette::Midlight, colors.line.lighter(110));
        palette.setColor(group, QPalette::Mid, colors.line);
        palette.setColor(group, QPalette::Dark, colors.line.darker(130));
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

// The application's palette is the desktop's. Widgets with a palette of
// their own are not told when it changes, but the application object is.
class DesktopAppearanceFollower : public QObject {
public:
    explicit DesktopAppearanceFollower(QWidget& topLevel) : QObject(&topLevel), m_topLevel(topLevel) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
            applyAppearance(m_topLevel, desktopAppearance());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_topLevel;
};

}  // namespace

Appearance appearanceOf(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? Appearance::dark
                                                                               : Appearance::light;
}

Appearance desktopAppearance() { return appearanceOf(QGuiApplication::palette()); }

void applyAppearance(QWidget& topLevel, Appearance appearance) {
    topLevel.setPalette(paletteFor(ZRColor::scheme(appearance)));
    topLevel.setAutoFillBackground(true);
}

void followDesktopAppearance(QWidget& topLevel) {
    constexpr const char* followed = "zorivaFollowsDesktopAppearance";
    if (!topLevel.property(followed).toBool()) {
        new DesktopAppearanceFollower(topLevel);
        topLevel.setProperty(followed, true);
    }
    applyAppearance(topLevel, desktopAppearance());
}

}  // namespace zoriva
