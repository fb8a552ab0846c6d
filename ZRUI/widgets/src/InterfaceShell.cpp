/*
 * Sets up the program's visible surfaces. It owns the main window controller and onboarding from
 * construction, and creates a tray item in start when the system offers a tray, falling back to
 * the main window otherwise. Keymap entries, the key recorder and the preview pixel reader are
 * passed through to whichever views exist.
 */
#include "zoriva/widgets/InterfaceShell.hpp"

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

InterfaceShell::InterfaceShell(StageModel& model, SettingsStore& settings, AirPanel::Clock now)
    : m_model(model), m_now(now), m_mainWindow(model, now), m_onboarding(model, settings) {}

InterfaceShell::~InterfaceShell() = default;

void InterfaceShell::start() {
    if (TrayItem::isAvailable()) {
        m_tray = std::make_unique<TrayItem>(m_model, m_now);
        // A reader set before start is stored and handed to the tray as soon as the tray exists.
        if (m_previewReader) m_tray->popover().preview().setPixelReader(m_previewReader);
        m_tray->show();
    } else {
        // Without a tray the main window is the way in; it stays reachable
        // through a second launch, which brings it forward.
        ZRLog::logger("interface")->info("No system tray; showing the main window instead");
        m_mainWindow.bringForward();
    }
    m_onboarding.showAtLaunchIfNeeded();
}

// Claims only OpenMainWindow and returns false for every other intent so the caller can route it
// elsewhere.
bool InterfaceShell::handle(const UserIntent& intent) {
    if (std::holds_alternative<intent::OpenMainWindow>(intent)) {
        bringForward();
        return true;
    }
    return false;
}

void InterfaceShell::bringForward() { m_mainWindow.bringForward(); }

void InterfaceShell::setKeymap(const std::vector<KeymapEntry>& entries) { m_mainWindow.view().setKeymap(entries); }

void InterfaceShell::setKeyRecorder(KeyRecorder recorder) {
    m_mainWindow.view().keymap().setRecorder(std::move(recorder));
}

void InterfaceShell::setPreviewReader(const StagePreview::PixelReader& reader) {
    m_previewReader = reader;
    m_mainWindow.view().preview().setPixelReader(reader);
    // Before start there is no tray yet; the stored reader covers that case.
    if (m_tray) m_tray->popover().preview().setPixelReader(reader);
}

}  // namespace zoriva
