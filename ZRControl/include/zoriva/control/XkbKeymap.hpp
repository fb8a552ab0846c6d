// The core keyboard's keymap as xkbcommon reads it from the X server: where
// each key position is, which modifier Num Lock sets, and what the keys are
// labelled on the layout currently selected.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "zoriva/control/KeyCode.hpp"
#include "zoriva/control/KeyboardLayout.hpp"

struct xkb_context;
struct xkb_keymap;

namespace zoriva {

class XkbKeymap {
public:
    // None, logged, when the server's keymap cannot be read.
    static std::optional<XkbKeymap> load(xcb_connection_t* connection);

    // The X key code of the key position; none when the keyboard lacks it.
    std::optional<xcb_keycode_t> keycode(KeyCode key) const;
    // The key position of an X key code; none when it has none of ours.
    std::optional<KeyCode> keyAt(xcb_keycode_t code) const;
    // The modifier mask Num Lock is mapped to, 0 when it is on none.
    std::uint16_t numLockMask(xcb_connection_t* connection) const;
    // The labels on the layout the keyboard is set to now.
    KeyboardLayout currentLayout(xcb_connection_t* connection) const;
    // The keysyms the key gives with the X modifier mask `modifiers` held, on
    // the layout the keyboard is set to now.
    std::vector<std::uint32_t> keysymsAt(xcb_connection_t* connection, xcb_keycode_t code,
                                         std::uint16_t modifiers) const;

private:
    struct Unref {
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
    };

    XkbKeymap(std::shared_ptr<xkb_context> context, std::shared_ptr<xkb_keymap> keymap,
              std::int32_t device);
    std::uint32_t layoutNow(xcb_connection_t* connection) const;

    std::shared_ptr<xkb_context> m_context;
    std::shared_ptr<xkb_keymap> m_keymap;
    std::int32_t m_device;
};

}  // namespace zoriva
