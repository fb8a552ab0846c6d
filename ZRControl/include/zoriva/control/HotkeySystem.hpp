// The platform's global hotkey service as the hotkey centre uses it. The X11
// one grabs keys on the root window; tests use a fake. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>

#include "zoriva/control/KeyCombination.hpp"

namespace zoriva {

class HotkeySystem {
public:
    // The status of a registration made without an installed handler.
    static constexpr std::int32_t noHandlerStatus = -9868;
    // The status of a registration refused because another application, or
    // the window manager, already holds the combination.
    static constexpr std::int32_t takenStatus = -9878;

    virtual ~HotkeySystem() = default;

    // Called with the identifier of a pressed hotkey; answers whether it was handled.
    std::function<bool(std::uint32_t)> onPressed;

    // Installs the press handler once; false (logged) when it cannot be.
    virtual bool installHandler() = 0;
    // Drops every registration and the handler.
    virtual void unregisterAll() = 0;
    // The combinations the desktop itself uses and has enabled.
    virtual std::unordered_set<KeyCombination> enabledSystemShortcuts() = 0;
    // Whether the system acts on the combination before any application can
    // (a switch to a text console, ending the session, a layout switch).
    virtual bool isServerAction(const KeyCombination& combination) = 0;
    // Whether another application already holds the combination; a trial
    // registration that succeeds is undone at once.
    virtual bool isTakenByAnotherApplication(const KeyCombination& combination) = 0;
    // Registers the combination under `id`: 0 on success, else the platform's status.
    virtual std::int32_t registerHotkey(const KeyCombination& combination, std::uint32_t id) = 0;
};

}  // namespace zoriva
