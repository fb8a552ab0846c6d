// Owns the main window. Closing it hides it; Zoriva keeps running and the
// tray item, a hotkey or a second launch brings it back.
#pragma once

#include <memory>

#include <QWidget>

#include "zoriva/widgets/MainWindowView.hpp"

namespace zoriva {

class MainWindowController {
public:
    MainWindowController(StageModel& model, AirPanel::Clock now);
    ~MainWindowController();
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    // Shows the window, or raises it in front of the others when it is open.
    void bringForward();
    void hide();
    bool isVisible() const;

    QWidget& window() { return *m_window; }
    MainWindowView& view() { return *m_view; }

private:
    std::unique_ptr<QWidget> m_window;
    MainWindowView* m_view;
};

}  // namespace zoriva
