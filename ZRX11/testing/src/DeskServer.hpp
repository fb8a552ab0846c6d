// The processes and files behind one HeadlessDesk: a temporary directory with
// the server's configuration and log, Xorg with the dummy driver, and
// optionally openbox. Destroying it stops and reaps both and removes the
// directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zoriva/foundation/TemporaryDirectory.hpp"
#include "zoriva/x11/testing/ChildProcess.hpp"

namespace zoriva::x11::testing {

class DeskServer {
public:
    // Starts Xorg and waits until it accepts connections. Throws
    // std::runtime_error with the server log's last lines when it does not.
    // `withoutExtensions` are switched off on the server's command line.
    explicit DeskServer(const std::vector<std::string>& withoutExtensions = {});
    ~DeskServer();
    DeskServer(const DeskServer&) = delete;
    DeskServer& operator=(const DeskServer&) = delete;

    const std::string& display() const { return m_display; }
    const std::filesystem::path& directory() const { return m_directory.path(); }
    std::filesystem::path runtimeDirectory() const { return directory() / "runtime"; }

    // Starts openbox on the server; the caller waits until it manages.
    void startWindowManager();
    // The tail of the server's log, for error messages.
    std::string logTail() const;

private:
    zoriva::testing::TemporaryDirectory m_directory;  // goes after the processes
    std::unique_ptr<ChildProcess> m_xorg;
    std::unique_ptr<ChildProcess> m_windowManager;
    std::string m_display;
};

}  // namespace zoriva::x11::testing
