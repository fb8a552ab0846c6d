// The processes and files behind one WaylandDesk: a temporary directory
// holding the runtime directory and a home, the session bus, mutter,
// PipeWire, WirePlumber and GNOME's portal backend, all in the bus's process
// group. Destroying it ends and reaps every member of that group, the bus's
// own children included, and removes the directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QDBusConnection>

#include "zoriva/wayland/testing/WaylandDesk.hpp"
#include "zoriva/x11/testing/ChildProcess.hpp"

namespace zoriva::wayland::testing {

class DeskSession {
public:
    // Starts everything and waits until the portal answers. Throws
    // std::runtime_error with the logs' tails when something does not start.
    explicit DeskSession(const std::vector<VirtualMonitor>& monitors);
    ~DeskSession();
    DeskSession(const DeskSession&) = delete;
    DeskSession& operator=(const DeskSession&) = delete;

    QDBusConnection bus() const { return QDBusConnection(m_busName); }
    const std::string& busAddress() const { return m_busAddress; }
    const std::string& waylandDisplay() const { return m_waylandDisplay; }
    const std::filesystem::path& directory() const { return m_directory; }
    std::filesystem::path runtimeDirectory() const { return m_directory / "runtime"; }
    std::vector<std::string> environment() const;
    pid_t processGroup() const;

private:
    void start(const std::vector<VirtualMonitor>& monitors);
    void startBus();
    void startMutter(const std::vector<VirtualMonitor>& monitors);
    void awaitPortal();
    std::unique_ptr<x11::testing::ChildProcess> launch(const std::string& log, std::vector<std::string> arguments,
                                                       int keepDescriptor = -1);
    void end();
    // The last lines of every log of the desk, for error messages.
    std::string logTails() const;

    std::filesystem::path m_directory;
    std::string m_waylandDisplay;
    std::string m_busAddress;
    QString m_busName;
    // In start order; ended in reverse.
    std::vector<std::unique_ptr<x11::testing::ChildProcess>> m_processes;
};

}  // namespace zoriva::wayland::testing
