/*
 * Decides whether the desktop asks for reduced motion, from GNOME's enable-animations setting,
 * read by running gsettings, or from KDE's AnimationDurationFactor in kdeglobals.
 * desktopReducesMotion gathers both raw strings, either of which may be absent, and passes them to
 * reducesMotion, which holds the decision and works on plain text alone.
 */
#include "zoriva/widgets/DesktopMotion.hpp"

#include <charconv>
#include <string>

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace zoriva::DesktopMotion {

namespace {

// Caps each wait on the subprocess, so a stalled gsettings blocks for at most about twice this.
constexpr int gsettingsWaitMilliseconds = 250;

// Removes trailing newlines and spaces and leading spaces only.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

std::optional<std::string> gnomeEnableAnimations() {
    QProcess gsettings;
    gsettings.start("gsettings", {"get", "org.gnome.desktop.interface", "enable-animations"});
    // On timeout the process is killed and waited on again before QProcess goes out of scope, and
    // no answer is given.
    if (!gsettings.waitForFinished(gsettingsWaitMilliseconds)) {
        gsettings.kill();
        gsettings.waitForFinished(gsettingsWaitMilliseconds);
        return std::nullopt;
    }
    if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0) return std::nullopt;
    return gsettings.readAllStandardOutput().toStdString();
}

std::optional<std::string> kdeAnimationDurationFactor() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/kdeglobals";
    // A missing file or key gives an invalid value, reported as no answer.
    const QSettings globals(path, QSettings::IniFormat);
    const QVariant factor = globals.value("KDE/AnimationDurationFactor");
    if (!factor.isValid()) return std::nullopt;
    return factor.toString().toStdString();
}

}  // namespace

bool reducesMotion(std::optional<std::string_view> gnomeEnableAnimations,
                   std::optional<std::string_view> kdeAnimationDurationFactor) {
    // A GNOME "false" decides on its own, whatever KDE says.
    if (gnomeEnableAnimations && trimmed(*gnomeEnableAnimations) == "false") return true;
    if (!kdeAnimationDurationFactor) return false;
    const std::string_view text = trimmed(*kdeAnimationDurationFactor);
    double factor = 1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
    // Only a number parsed in full and equal to zero counts: "0" and "0.0" do, "0.5" and "0x" do
    // not.
    return error == std::errc{} && end == text.data() + text.size() && factor == 0;
}

bool desktopReducesMotion() {
    const auto gnome = gnomeEnableAnimations();
    const auto kde = kdeAnimationDurationFactor();
    return reducesMotion(gnome ? std::optional<std::string_view>(*gnome) : std::nullopt,
                         kde ? std::optional<std::string_view>(*kde) : std::nullopt);
}

}  // namespace zoriva::DesktopMotion
