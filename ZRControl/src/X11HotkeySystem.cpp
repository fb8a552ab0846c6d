/*
 * Registers global hotkeys by grabbing keys on the root window and reports their presses through
 * onPressed. A KeyCombination becomes a Grab through the XKB keymap, and each grab is made for
 * every variant grab::lockVariants gives from its modifiers and the NumLock mask. installHandler
 * subscribes to key press, key release and XKB keyboard events on the shared router. When the
 * keyboard or its map changes, each registration is ungrabbed and grabbed again against the
 * reloaded keymap. m_registrations holds each id's combination and current grab, and m_held
 * records which keycodes are down so that a held key fires once.
 */
#include "zoriva/control/X11HotkeySystem.hpp"

#include "zoriva/x11/XcbXkb.hpp"

#include <algorithm>

#include "zoriva/control/DesktopShortcuts.hpp"
#include "zoriva/control/GrabModifiers.hpp"
#include "zoriva/control/ServerActionKeysym.hpp"
#include "zoriva/control/XkbKeyName.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// Both events mean keycodes may now stand for other keys, which keyboardChanged answers by
// regrabbing.
constexpr std::uint16_t keyboardEvents =
    XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
constexpr std::uint16_t allMapParts = 0xFF;

// Joins each modifier word with a trailing '+' and ends with the key's US label, for log messages.
std::string describe(const KeyCombination& combination) {
    std::string text;
    for (const std::string& word : combination.modifiers.words())
        text += word + "+";
    return text + combination.key.usLabel();
}

}  // namespace

// If the keymap cannot be loaded, m_numLockMask keeps its default and grabFor gives no grab, so
// every registration fails with noSuchKeyStatus.
X11HotkeySystem::X11HotkeySystem(x11::X11Connection& connection, x11::EventRouter& router)
    : m_connection(connection), m_router(router) {
    m_keymap = XkbKeymap::load(connection.xcb());
    if (m_keymap)
        m_numLockMask = m_keymap->numLockMask(connection.xcb());
}

// The subscription lambdas capture this, so they and the grabs are dropped before the object goes
// away.
X11HotkeySystem::~X11HotkeySystem() {
    unregisterAll();
}

// A non-empty m_handler means the subscriptions already exist, so a second call reports success
// without subscribing again. A broken connection is logged and returns false.
bool X11HotkeySystem::installHandler() {
    if (!m_handler.empty())
        return true;
    if (m_connection.isBroken()) {
        ZRLog::logger("hotkeys")->error("Could not install the hot key handler: {}",
                                        grabFailedStatus);
        return false;
    }
    xcb_connection_t* c = m_connection.xcb();
    // m_handler keeps what subscribe returns, and unregisterAll clears it together with the grabs.
    m_handler.push_back(
        m_router.subscribe(XCB_KEY_PRESS, [this](const auto& event) { keyPressed(event); }));
    m_handler.push_back(
        m_router.subscribe(XCB_KEY_RELEASE, [this](const auto& event) { keyReleased(event); }));
    const auto& xkb = m_connection.extensions().xkb;
    if (xkb.usable) {
        // Without it a held key repeats as release and press pairs.
        xcb_discard_reply(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                                        XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                        XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0)
                   .sequence);
        // Selects both notifications for the core keyboard and for every map part, so that
        // regrabAll runs when the keymap changes.
        xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, keyboardEvents, 0, keyboardEvents,
                              allMapParts, allMapParts, nullptr);
        // XKB reports its events under the extension's first event code; keyboardChanged tells
        // them apart by xkbType.
        m_handler.push_back(m_router.subscribe(
            xkb.firstEvent, [this](const auto& event) { keyboardChanged(event); }));
    }
    // Flushes so that the flag and selection requests are sent now rather than with some later
    // request.
    m_connection.flush();
    return true;
}

// Ungrabs each registration that holds a grab, then forgets all registrations, held keys and
// subscriptions. onPressed cannot fire again until installHandler and registerHotkey run again.
void X11HotkeySystem::unregisterAll() {
    for (const auto& [id, registration] : m_registrations) {
        if (registration.grab)
            ungrab(*registration.grab);
    }
    m_registrations.clear();
    m_held.clear();
    m_handler.clear();
    m_connection.flush();
}

// Resolves the key to a keycode in the current keymap and the modifiers to an X modifier mask.
// Having no keymap, or a key absent from it, gives no grab.
std::optional<X11HotkeySystem::Grab> X11HotkeySystem::grabFor(
    const KeyCombination& combination) const {
    if (!m_keymap)
        return std::nullopt;
    const auto keycode = m_keymap->keycode(combination.key);
    if (!keycode)
        return std::nullopt;
    return Grab{*keycode, grab::modifierMask(combination.modifiers)};
}

std::unordered_set<KeyCombination> X11HotkeySystem::enabledSystemShortcuts() {
    return readDesktopShortcuts(DesktopShortcutSources::ofThisSession());
}

// Looks up the keysyms the key produces with those modifiers in the current layout and reports
// whether any of them is a server-action keysym. A combination with no grab never counts.
bool X11HotkeySystem::isServerAction(const KeyCombination& combination) {
    const auto wanted = grabFor(combination);
    if (!wanted) return false;
    const auto keysyms = m_keymap->keysymsAt(m_connection.xcb(), wanted->keycode, wanted->modifiers);
    return std::any_of(keysyms.begin(), keysyms.end(), isServerActionKeysym);
}

// Tries the grab for real. Status 0 means nobody else held it, and the grab is released at once;
// only takenStatus counts as taken, and any other failure reports false.
bool X11HotkeySystem::isTakenByAnotherApplication(const KeyCombination& combination) {
    const auto trial = grabFor(combination);
    if (!trial)
        return false;
    const std::int32_t status = grab(*trial);
    if (status == 0)
        ungrab(*trial);
    return status == takenStatus;
}

// Returns 0 on success, noSuchKeyStatus when the keymap lacks the key, or the error status from
// grab. Only a successful grab is stored under id.
std::int32_t X11HotkeySystem::registerHotkey(const KeyCombination& combination, std::uint32_t id) {
    const auto wanted = grabFor(combination);
    if (!wanted) {
        const auto name = xkbKeyName(combination.key);
        ZRLog::logger("hotkeys")->error("Cannot register {}: the keyboard has no {} key",
                                        describe(combination), name ? std::string(*name) : "such");
        return noSuchKeyStatus;
    }
    const std::int32_t status = grab(*wanted);
    if (status == 0)
        m_registrations[id] = {combination, wanted};
    return status;
}

// All lock variants or none: a grab that holds only some of them is undone.
std::int32_t X11HotkeySystem::grab(const Grab& wanted) {
    xcb_connection_t* c = m_connection.xcb();
    // Sends one checked grab per variant before checking any of them, so all the errors are
    // collected in a single pass.
    const auto variants = grab::lockVariants(wanted.modifiers, m_numLockMask);
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t modifiers : variants) {
        cookies.push_back(xcb_grab_key_checked(c, false, m_connection.root(), modifiers,
                                               wanted.keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    std::int32_t status = 0;
    std::vector<std::uint16_t> held;
    // The first error sets the status, and a later XCB_ACCESS overrides a generic failure. For
    // example, another error on the first variant and then BadAccess on the third gives
    // takenStatus.
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const auto error = x11::check(c, "GrabKey", cookies[i]);
        if (!error) {
            held.push_back(variants[i]);
        } else if (status == 0 || error->code == XCB_ACCESS) {
            status = error->code == XCB_ACCESS ? takenStatus : grabFailedStatus;
        }
    }
    if (status != 0) {
        for (const std::uint16_t modifiers : held)
            xcb_ungrab_key(c, wanted.keycode, m_connection.root(), modifiers);
        m_connection.flush();
    }
    return status;
}

// Must see the same m_numLockMask the grab used, or some variants would stay grabbed; this is why
// regrabAll ungrabs before it reloads the mask.
void X11HotkeySystem::ungrab(const Grab& grabbed) {
    for (const std::uint16_t modifiers : grab::lockVariants(grabbed.modifiers, m_numLockMask)) {
        xcb_ungrab_key(m_connection.xcb(), grabbed.keycode, m_connection.root(), modifiers);
    }
}

// Handles a press only when it is reported on the root window for a keycode not already held, so a
// held key fires onPressed once until it is released. The state is reduced by grab::hotkeyState
// before it is matched against each grab's keycode and modifiers.
void X11HotkeySystem::keyPressed(const xcb_generic_event_t& event) {
    const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (press.event != m_connection.root() || !m_held.insert(press.detail).second)
        return;
    const Grab pressed{press.detail, grab::hotkeyState(press.state)};
    for (const auto& [id, registration] : m_registrations) {
        // Neither grab is less than the other, so the two are equal under Grab's ordering.
        if (registration.grab && !(*registration.grab < pressed) &&
            !(pressed < *registration.grab)) {
            if (onPressed)
                onPressed(id);
            return;
        }
    }
}

void X11HotkeySystem::keyReleased(const xcb_generic_event_t& event) {
    // Forgetting the keycode lets its next press fire again.
    m_held.erase(reinterpret_cast<const xcb_key_release_event_t&>(event).detail);
}

// Reads xkbType through the new-keyboard event layout; any other XKB event type is ignored.
void X11HotkeySystem::keyboardChanged(const xcb_generic_event_t& event) {
    const auto xkbType =
        reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(event).xkbType;
    if (xkbType != XCB_XKB_NEW_KEYBOARD_NOTIFY && xkbType != XCB_XKB_MAP_NOTIFY)
        return;
    regrabAll();
}

// The keys may have moved: each registration is grabbed again where its key is now.
void X11HotkeySystem::regrabAll() {
    // Ungrabs using the old keymap's keycodes and NumLock mask, before these are replaced.
    for (const auto& [id, registration] : m_registrations) {
        if (registration.grab)
            ungrab(*registration.grab);
    }
    m_keymap = XkbKeymap::load(m_connection.xcb());
    // With no keymap the mask is zero, and every registration below loses its grab.
    m_numLockMask = m_keymap ? m_keymap->numLockMask(m_connection.xcb()) : 0;
    // Held keycodes belong to the old mapping, so they are forgotten.
    m_held.clear();
    for (auto& [id, registration] : m_registrations) {
        // A registration whose key is gone or whose grab fails keeps its entry with no grab.
        // keyPressed then skips it, and a later keyboard change can restore it.
        registration.grab = grabFor(registration.combination);
        if (registration.grab && grab(*registration.grab) != 0)
            registration.grab.reset();
        if (!registration.grab) {
            ZRLog::logger("hotkeys")->error("Lost {} when the keyboard changed",
                                            describe(registration.combination));
        }
    }
    m_connection.flush();
}

// Maps an X keycode back to a KeyCode; having no keymap gives no value.
std::optional<KeyCode> X11HotkeySystem::keyAt(std::uint8_t keycode) const {
    return m_keymap ? m_keymap->keyAt(keycode) : std::nullopt;
}

// Without a keymap the layout is empty.
KeyboardLayout X11HotkeySystem::currentLayout() const {
    return m_keymap ? m_keymap->currentLayout(m_connection.xcb()) : KeyboardLayout{};
}

}  // namespace zoriva
