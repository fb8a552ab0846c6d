// Global hotkeys on X11: a passive key grab on the root window for each
// combination, under every state of Caps Lock and Num Lock. A combination that
// another client already grabbed (another application, or the window
// manager, whose own shortcuts are grabs too) is refused with BadAccess,
// reported as `takenStatus`. The desktop's own shortcuts are read from its
// settings (DesktopShortcuts), and a combination whose key the server's
// keymap turns into a server action at that modifier level (Ctrl+Alt+F1 in
// the stock map) is the system's even though a grab would succeed. Key
// positions are found in the current keymap, and every grab moves with its
// key when the keymap or the keyboard changes. A held hotkey fires once.
// Main thread only.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "zoriva/control/HotkeySystem.hpp"
#include "zoriva/control/KeyboardLayout.hpp"
#include "zoriva/control/XkbKeymap.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11HotkeySystem final : public HotkeySystem {
public:
    // The status for a key position the keyboard does not have.
    static constexpr std::int32_t noSuchKeyStatus = -9879;
    // The status for any other refusal by the X server.
    static constexpr std::int32_t grabFailedStatus = -9868;

    // Both must outlive the system.
    X11HotkeySystem(x11::X11Connection& connection, x11::EventRouter& router);
    // Releases every grab.
    ~X11HotkeySystem() override;
    X11HotkeySystem(const X11HotkeySystem&) = delete;
    X11HotkeySystem& operator=(const X11HotkeySystem&) = delete;

    bool installHandler() override;
    void unregisterAll() override;
    // What the running desktop says it keeps (readDesktopShortcuts).
    std::unordered_set<KeyCombination> enabledSystemShortcuts() override;
    bool isServerAction(const KeyCombination& combination) override;
    bool isTakenByAnotherApplication(const KeyCombination& combination) override;
    std::int32_t registerHotkey(const KeyCombination& combination, std::uint32_t id) override;

    // The key labels of the layout selected now.
    KeyboardLayout currentLayout() const;
    // The key position of an X key code, as a key event reports it; none for
    // a key with no position of its own.
    std::optional<KeyCode> keyAt(std::uint8_t keycode) const;

private:
    struct Grab {
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;  // without the locks
        bool operator<(const Grab& other) const {
            return std::pair(keycode, modifiers) < std::pair(other.keycode, other.modifiers);
        }
    };

    struct Registration {
        KeyCombination combination;
        std::optional<Grab> grab;  // none while the keymap lacks the key
    };

    std::int32_t grab(const Grab& grab);
    void ungrab(const Grab& grab);
    std::optional<Grab> grabFor(const KeyCombination& combination) const;
    void keyPressed(const xcb_generic_event_t& event);
    void keyReleased(const xcb_generic_event_t& event);
    void keyboardChanged(const xcb_generic_event_t& event);
    void regrabAll();

    x11::X11Connection& m_connection;
    x11::EventRouter& m_router;
    std::optional<XkbKeymap> m_keymap;
    std::uint16_t m_numLockMask = 0;
    std::map<std::uint32_t, Registration> m_registrations;
    std::set<xcb_keycode_t> m_held;  // hotkey keys down, so a held key fires once
    std::vector<x11::EventRouter::Subscription> m_handler;
};

}  // namespace zoriva
