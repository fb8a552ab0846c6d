/*
 * Decides whether the desktop asks for reduced motion. The KDE globals file is read first, and
 * GNOME's enable-animations key is asked through gsettings only if that file does not set an
 * instant animation factor. Both parsers take plain text, so they can be checked without a
 * desktop.
 */
#include "zoriva/widgets/ReducedMotion.hpp"

#include <charconv>
#include <string>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace zoriva::ReducedMotion {

namespace {

// Bounds how long a stuck gsettings can delay the caller.
constexpr int gsettingsTimeoutMilliseconds = 300;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Only the first AnimationDurationFactor key inside a [KDE] group decides, and only a number read
// to its end and equal to zero counts. "0.0" reduces motion, while "0.25", "zero" or "0 fast"
// (parsing stops before the word) do not.
bool fromKdeGlobals(std::string_view text) {
    bool inKdeGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline is taken whole and empties the rest.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.starts_with('[')) {
            inKdeGroup = line == "[KDE]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inKdeGroup || equals == std::string_view::npos) continue;
        if (trimmed(line.substr(0, equals)) != "AnimationDurationFactor") continue;
        const std::string_view value = trimmed(line.substr(equals + 1));
        double factor = 1;
        const auto [end_, error] = std::from_chars(value.data(), value.data() + value.size(), factor);
        return error == std::errc{} && end_ == value.data() + value.size() && factor == 0;
    }
    return false;
}

// gsettings prints booleans as words, so "false\n" means animations are off.
bool fromGnomeAnimations(std::string_view output) { return trimmed(output) == "false"; }

bool isRequestedByDesktop() {
    const QString kdeglobals = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, "kdeglobals");
    if (!kdeglobals.isEmpty()) {
        QFile file(kdeglobals);
        // Reads at most 1 MiB (1 << 20 bytes) of the file.
        if (file.open(QIODevice::ReadOnly) && fromKdeGlobals(file.read(1 << 20).toStdString())) return true;
    }
    if (QStandardPaths::findExecutable("gsettings").isEmpty()) return false;
    QProcess gsettings;
    gsettings.start("gsettings", {"get", "org.gnome.desktop.interface", "enable-animations"});
    if (!gsettings.waitForFinished(gsettingsTimeoutMilliseconds)) {
        gsettings.kill();
        // Waits for the killed process to end before the QProcess goes out of scope.
        gsettings.waitForFinished();
        return false;
    }
    return fromGnomeAnimations(gsettings.readAllStandardOutput().toStdString());
}

}  // namespace zoriva::ReducedMotion
