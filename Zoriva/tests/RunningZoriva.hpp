// The real zoriva executable running on a headless desk, with settings and an
// instance socket of its own, driven the way a script drives it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include "zoriva/foundation/TemporaryDirectory.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva::testing {

struct Finished {
    int status = -1;  // -1 when it crashed or did not end in time
    std::string out;
    std::string errors;
};

class RunningZoriva {
public:
    explicit RunningZoriva(const std::string& display);
    ~RunningZoriva();
    RunningZoriva(const RunningZoriva&) = delete;
    RunningZoriva& operator=(const RunningZoriva&) = delete;

    using Variables = std::vector<std::pair<QString, QString>>;

    // Starts Zoriva, with `variables` set on top of its environment, and
    // waits until its engine has started.
    void start(const Variables& variables = {});
    // `zoriva ARGUMENTS…` with the same environment, to its end; `session`
    // sets variables on top, as another session of the same user would.
    Finished command(const QStringList& arguments, const Variables& session = {}) const;
    // Waits for the started Zoriva to end.
    Finished finished(std::chrono::milliseconds patience = std::chrono::seconds(20));
    void signal(int number) const;
    bool isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

    // The saved core state, parsed; empty when there is none.
    std::string savedState() const;
    const std::filesystem::path& socket() const { return m_socket; }
    // Where the started Zoriva's standard error goes.
    std::filesystem::path logFile() const { return m_home.path() / "zoriva.log"; }

private:
    QProcessEnvironment environment() const;
    std::string log() const;

    std::string m_display;
    TemporaryDirectory m_home;
    std::filesystem::path m_socket;
    std::unique_ptr<QProcess> m_process;
};

}  // namespace zoriva::testing
