// What a Wayland desktop offers Zoriva on the session bus: the portal's
// ScreenCast and RemoteDesktop interfaces, and mutter's own DisplayConfig,
// ScreenCast and RemoteDesktop APIs. Values of an unexpected type count as
// absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>

namespace zoriva::wayland {

struct DesktopOffer {
    std::optional<std::uint32_t> portalScreenCast{};     // the interface's version; none when absent
    std::vector<std::string> sourceTypes{};              // "monitor", "window", "virtual"
    std::vector<std::string> cursorModes{};              // "hidden", "embedded", "metadata"
    std::optional<std::uint32_t> portalRemoteDesktop{};
    bool mutterDisplayConfig = false;
    std::optional<std::uint32_t> mutterScreenCast{};     // mutter's API version
    std::optional<std::uint32_t> mutterRemoteDesktop{};

    bool operator==(const DesktopOffer&) const = default;

    // Asks the bus; each answer waits at most `answerMilliseconds`. The
    // portal is started by the bus when it is not running yet.
    static DesktopOffer probe(QDBusConnection bus);
    static constexpr int answerMilliseconds = 3000;
};

// The names of the bits set in a portal's source-type or cursor-mode mask,
// in bit order; unknown bits are left out.
std::vector<std::string> sourceTypeNames(std::uint32_t mask);
std::vector<std::string> cursorModeNames(std::uint32_t mask);

}  // namespace zoriva::wayland
