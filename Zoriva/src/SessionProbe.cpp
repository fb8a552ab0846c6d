/*
 * Reads the session's environment variables for chooseSession. It asks the session bus whether
 * DisplayConfig is registered only when those variables already point to Wayland.
 */
#include "SessionProbe.hpp"

#include <cstdlib>

#include <QDBusConnectionInterface>

namespace zoriva {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable becomes an empty string, which chooseSession treats as absent.
    return value ? value : "";
}

}  // namespace

SessionEnvironment readSessionEnvironment(const std::function<QDBusConnection()>& bus) {
    SessionEnvironment environment{.sessionType = variable("XDG_SESSION_TYPE"),
                                   .waylandDisplay = variable("WAYLAND_DISPLAY"),
                                   .x11Display = variable("DISPLAY")};
    // The choice is made here without DisplayConfig, and it decides whether the bus is needed at
    // all.
    if (chooseSession(environment).type != SessionType::wayland) return environment;
    const QDBusConnection connection = bus();
    environment.hasDisplayConfig =
        connection.isConnected() && connection.interface()->isServiceRegistered("org.gnome.Mutter.DisplayConfig");
    return environment;
}

}  // namespace zoriva
