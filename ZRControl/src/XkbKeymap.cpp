/*
 * Wraps a compiled XKB keymap for the core keyboard and answers questions about it for hotkeys. It
 * tells which X keycode a KeyCode sits on and the reverse, which modifier bits carry NumLock,
 * which keysyms a key gives under given modifiers, and what each layout-dependent key prints in
 * the current layout. load builds the context and keymap from the server. The queries that need
 * the live layout read it from the device on each call.
 */
#include "zoriva/control/XkbKeymap.hpp"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <string>

#include "zoriva/control/XkbKeyName.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// X has eight real modifiers, one bit each in a mask.
constexpr std::uint16_t modifierCount = 8;
// The real modifiers in the order of their bits in an X modifier mask.
constexpr std::array<const char*, modifierCount> modifierNames{"Shift", "Lock", "Control", "Mod1",
                                                                "Mod2",  "Mod3", "Mod4",    "Mod5"};

// The first keysym of the key's first level in `layout`.
xkb_keysym_t keysym(xkb_keymap* keymap, xkb_keycode_t code, xkb_layout_index_t layout) {
    // A key with no layouts has no symbols. A layout index beyond the key's own count falls back
    // to its first layout.
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, code);
    if (layouts == 0)
        return XKB_KEY_NoSymbol;
    const xkb_keysym_t* syms = nullptr;
    const int count =
        xkb_keymap_key_get_syms_by_level(keymap, code, layout < layouts ? layout : 0, 0, &syms);
    return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

// Upper-cases the keysym first, so a letter key is labelled by its capital. The text then passes
// through KeyboardLayout::usableLabel, which may still refuse it.
std::optional<std::string> label(xkb_keysym_t sym) {
    if (sym == XKB_KEY_NoSymbol)
        return std::nullopt;
    std::array<char, 16> text{};
    const int length = xkb_keysym_to_utf8(xkb_keysym_to_upper(sym), text.data(), text.size());
    if (length <= 1)
        return std::nullopt;  // the count includes the closing zero
    return KeyboardLayout::usableLabel(std::string_view(text.data(), std::size_t(length - 1)));
}

}  // namespace

// These deleters go to the shared pointers, so the context and keymap are released with the last
// copy of an XkbKeymap.
void XkbKeymap::Unref::operator()(xkb_context* context) const {
    xkb_context_unref(context);
}
void XkbKeymap::Unref::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

// Needs XKB on the server, a core keyboard device and a keymap that compiles from that device.
// Each missing step is logged and gives no value.
std::optional<XkbKeymap> XkbKeymap::load(xcb_connection_t* connection) {
    const auto log = ZRLog::logger("hotkeys");
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        log->error("Could not read the keyboard: the X server lacks XKB");
        return std::nullopt;
    }
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    std::shared_ptr<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), Unref{});
    if (device < 0 || !context) {
        log->error("Could not read the keyboard: no core keyboard");
        return std::nullopt;
    }
    std::shared_ptr<xkb_keymap> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection, device,
                                       XKB_KEYMAP_COMPILE_NO_FLAGS),
        Unref{});
    if (!keymap) {
        log->error("Could not read the keyboard: the keymap did not compile");
        return std::nullopt;
    }
    return XkbKeymap(std::move(context), std::move(keymap), device);
}

XkbKeymap::XkbKeymap(std::shared_ptr<xkb_context> context, std::shared_ptr<xkb_keymap> keymap,
                     std::int32_t device)
    : m_context(std::move(context)), m_keymap(std::move(keymap)), m_device(device) {}

// Goes from KeyCode to XKB name to keycode in this keymap. A key missing from the name table or
// the keymap, or a code outside X's range, gives no value.
std::optional<xcb_keycode_t> XkbKeymap::keycode(KeyCode key) const {
    const auto name = xkbKeyName(key);
    if (!name)
        return std::nullopt;
    const xkb_keycode_t code = xkb_keymap_key_by_name(m_keymap.get(), std::string(*name).c_str());
    // X key codes are 8 to 255.
    if (code == XKB_KEYCODE_INVALID || code < 8 || code > 255)
        return std::nullopt;
    return xcb_keycode_t(code);
}

// Goes from keycode to XKB name to KeyCode; a name outside the table gives no value.
std::optional<KeyCode> XkbKeymap::keyAt(xcb_keycode_t code) const {
    const char* name = xkb_keymap_key_get_name(m_keymap.get(), code);
    return name ? keyCodeOfXkbName(name) : std::nullopt;
}

// The modifier mapping lists keycodes_per_modifier keycodes for each of the eight modifiers, in
// bit order. A modifier gets its bit when any of its keycodes gives Num_Lock on the first layout
// and level. With 2 keycodes per modifier, a Num_Lock keycode at index 9 falls in modifier 4,
// giving a mask of 0x10. A failed request gives 0.
std::uint16_t XkbKeymap::numLockMask(xcb_connection_t* connection) const {
    const auto mapping =
        x11::reply(connection, "GetModifierMapping", xcb_get_modifier_mapping(connection),
                   xcb_get_modifier_mapping_reply);
    if (!mapping)
        return 0;
    const int perModifier = mapping->keycodes_per_modifier;
    const int available = xcb_get_modifier_mapping_keycodes_length(mapping.get());
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    std::uint16_t mask = 0;
    for (int modifier = 0; modifier < modifierCount; ++modifier) {
        // Also stops at the reply's keycode count, so a short reply is never read past its end;
        // keycode 0 marks an empty slot.
        for (int slot = 0; slot < perModifier && modifier * perModifier + slot < available;
             ++slot) {
            const xcb_keycode_t code = codes[modifier * perModifier + slot];
            if (code != 0 && keysym(m_keymap.get(), code, 0) == XKB_KEY_Num_Lock)
                mask |= std::uint16_t(1 << modifier);
        }
    }
    return mask;
}

// Builds a state from the device to read the effective layout group. If that fails, the first
// layout is used.
xkb_layout_index_t XkbKeymap::layoutNow(xcb_connection_t* connection) const {
    xkb_layout_index_t layout = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(m_keymap.get(), connection, m_device)) {
        layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    return layout;
}

// Turns each set X modifier bit into the keymap modifier of the same name, dropping names the
// keymap lacks. A fresh state with those modifiers depressed in the current layout then gives the
// key's keysyms.
std::vector<std::uint32_t> XkbKeymap::keysymsAt(xcb_connection_t* connection, xcb_keycode_t code,
                                                std::uint16_t modifiers) const {
    xkb_mod_mask_t held = 0;
    for (std::uint16_t bit = 0; bit < modifierCount; ++bit) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap.get(), modifierNames[bit]);
        if ((modifiers & (1 << bit)) && index != XKB_MOD_INVALID) held |= xkb_mod_mask_t(1) << index;
    }
    xkb_state* state = xkb_state_new(m_keymap.get());
    if (!state) return {};
    xkb_state_update_mask(state, held, 0, 0, 0, 0, layoutNow(connection));
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_state_key_get_syms(state, code, &syms);
    // The keysyms are copied before the state that owns them is released.
    std::vector<std::uint32_t> result(syms, syms + std::max(count, 0));
    xkb_state_unref(state);
    return result;
}

// Labels each layout-dependent KeyCode from 0 to 127 that sits on a keycode in this keymap. It
// uses only the first level of the current layout, so Shift and other levels never change a label.
KeyboardLayout XkbKeymap::currentLayout(xcb_connection_t* connection) const {
    const xkb_layout_index_t layout = layoutNow(connection);
    KeyboardLayout result;
    for (std::uint16_t raw = 0; raw < 128; ++raw) {
        const KeyCode key{raw};
        if (!key.isLayoutDependent())
            continue;
        const auto code = keycode(key);
        if (!code)
            continue;
        if (auto text = label(keysym(m_keymap.get(), *code, layout)))
            result.labels.emplace(key, std::move(*text));
    }
    return result;
}

}  // namespace zoriva
