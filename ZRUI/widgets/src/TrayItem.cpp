/*
 * Puts the model's state into a system tray icon. The icon and tooltip follow the snapshot and the
 * permission, and a click toggles the popover under the icon. The context menu offers opening the
 * main window and quitting, each by sending an intent to the model.
 */
#include "zoriva/widgets/TrayItem.hpp"

#include <QGuiApplication>
#include <QPalette>

#include "zoriva/ui/MenuBarIcon.hpp"
#include "zoriva/ui/PopoverWords.hpp"
#include "zoriva/widgets/Appearance.hpp"
#include "zoriva/widgets/MenuBarIconImage.hpp"
#include "zoriva/widgets/QtText.hpp"

namespace zoriva {

TrayItem::TrayItem(StageModel& model, AirPanel::Clock now)
    : m_model(model),
      m_popover(model, std::move(now)),
      m_observation(model, [this](StageModel::Field field) {
          if (field == StageModel::Field::snapshot || field == StageModel::Field::permission) refresh();
      }) {
    applyAppearance(m_popover, desktopAppearance());
    m_menu.addAction(qt(PopoverWords::openMainWindow), [this] { m_model.send(intent::OpenMainWindow{}); });
    m_menu.addAction(qt(PopoverWords::quit), [this] { m_model.send(intent::Quit{}); });
    m_icon.setContextMenu(&m_menu);
    // The popover is the connection's context object, so the handler stops being called once the
    // popover is gone.
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_popover,
                     [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    refresh();
}

bool TrayItem::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayItem::show() { m_icon.show(); }

void TrayItem::refresh() {
    const auto state = MenuBarIcon::state(m_model.snapshot(), m_model.permission());
    // The tray sits on the desktop's panel, drawn in the desktop's text colour.
    m_icon.setIcon(menuBarIcon(state, QGuiApplication::palette().color(QPalette::WindowText)));
    m_icon.setToolTip(qt(MenuBarIcon::accessibilityLabel(state)));
}

void TrayItem::activated(QSystemTrayIcon::ActivationReason reason) {
    // Only a plain click toggles; QSystemTrayIcon shows the context menu itself.
    if (reason != QSystemTrayIcon::Trigger) return;
    if (m_popover.isVisible()) {
        m_popover.hide();
        return;
    }
    // Applied again on each opening, so a desktop theme that changed since the last opening is
    // picked up.
    applyAppearance(m_popover, desktopAppearance());
    m_popover.popUp(m_icon.geometry());
}

}  // namespace zoriva
