/*
 * Runs the zoriva binary as a child process for tests, inside a temporary home that holds its
 * settings, cache, runtime folder and instance socket. The constructor prepares that home.
 * environment() points the per-user directories there, and both start() and command() build on it.
 * start() launches the long-lived instance, sends its standard error to a log file and polls that
 * file until the engine's start-up line appears. command() runs one-shot invocations beside it,
 * while finished(), signal() and savedState() observe the started instance afterwards.
 */
#include "RunningZoriva.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <QProcessEnvironment>
#include <nlohmann/json.hpp>

#include "InstanceDirectory.hpp"

namespace zoriva::testing {

namespace {

using namespace std::chrono_literals;

// Looked for anywhere in the log text, so it must match a substring of the engine's start-up line
// exactly, leading space included.
constexpr std::string_view startedLine = " engine] [info] Started: ";

// The status is -1 both after a crash and when the process is still running after its wait,
// because exitCode is read only once it stopped with a normal exit.
Finished result(QProcess& process) {
    const bool ended = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

}  // namespace

RunningZoriva::RunningZoriva(const std::string& display) : m_display(display) {
    // XDG_RUNTIME_DIR points here, and the base directory specification expects that directory to
    // be private to the user, hence mode 0700.
    std::filesystem::create_directory(m_home.path() / "runtime");
    ::chmod((m_home.path() / "runtime").c_str(), 0700);
    // Worked out once from the same temporary home and user id, so start() can check that the
    // socket appeared where this instance's path lies.
    m_socket = instancePaths(m_home.path().string(), ::getuid()).socket;
}

RunningZoriva::~RunningZoriva() {
    // Kills the instance and waits up to 5 s for it, so no instance outlives the temporary home
    // that is removed with this object.
    if (isRunning()) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QProcessEnvironment RunningZoriva::environment() const {
    // Starts from this process's environment; every per-user location is then redirected into the
    // temporary home, and callers' variables are inserted later over these.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(m_display));
    environment.insert("HOME", QString::fromStdString(m_home.path().string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((m_home.path() / "runtime").string()));
    environment.insert("ZORIVA_INSTANCE_ROOT", QString::fromStdString(m_home.path().string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((m_home.path() / "config").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((m_home.path() / "cache").string()));
    environment.insert("MESA_SHADER_CACHE_DISABLE", "true");
    return environment;
}

void RunningZoriva::start(const Variables& variables) {
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment started = environment();
    // insert replaces an existing name, so these take precedence over environment(); a name given
    // twice ends with its last value.
    for (const auto& [name, value] : variables) started.insert(name, value);
    m_process->setProcessEnvironment(started);
    // With standard error in a file, log() can read it while the process runs, and
    // readAllStandardError yields nothing, which is why finished() puts the log in its place.
    m_process->setStandardErrorFile(QString::fromStdString(logFile().string()));
    m_process->start(ZORIVA_BINARY, {});
    ASSERT_TRUE(m_process->waitForStarted(5000));
    // Intents wait while the engine starts (compiling its shaders can take
    // seconds on a loaded machine), so wait for its start-up line.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Ends on the start-up line, on the process exiting, or after 60 s; the whole log is reread
    // each round.
    while (log().find(startedLine) == std::string::npos && isRunning() &&
           std::chrono::steady_clock::now() < deadline) {
        // Serves as a 10 ms pause that returns early if the process exits.
        m_process->waitForFinished(10);
    }
    ASSERT_NE(log().find(startedLine), std::string::npos) << log();
    ASSERT_TRUE(std::filesystem::exists(m_socket)) << log();
}

Finished RunningZoriva::command(const QStringList& arguments, const Variables& session) const {
    QProcess process;
    QProcessEnvironment variables = environment();
    for (const auto& [name, value] : session) variables.insert(name, value);
    process.setProcessEnvironment(variables);
    process.start(ZORIVA_BINARY, arguments);
    // After 30 s without an end, result() reports -1.
    process.waitForFinished(30000);
    return result(process);
}

Finished RunningZoriva::finished(std::chrono::milliseconds patience) {
    // Needs start() to have been called first, since m_process is dereferenced.
    m_process->waitForFinished(int(patience.count()));
    Finished ended = result(*m_process);
    ended.errors = log();
    return ended;
}

std::string RunningZoriva::log() const {
    std::ifstream file(logFile());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void RunningZoriva::signal(int number) const { ::kill(pid_t(m_process->processId()), number); }

std::string RunningZoriva::savedState() const {
    // XDG_CONFIG_HOME is set to home/config, so this is the file the instance writes under its
    // config directory.
    std::ifstream file(m_home.path() / "config" / "zoriva" / "settings.json");
    if (!file) return {};
    // Parsing without exceptions gives a discarded value on bad JSON; the is_object check below
    // then yields an empty string, as do a missing key and a non-string value.
    const nlohmann::json settings = nlohmann::json::parse(file, nullptr, false);
    const auto state = settings.find("core.state.v1");
    return settings.is_object() && state != settings.end() && state->is_string() ? state->get<std::string>() : "";
}

}  // namespace zoriva::testing
