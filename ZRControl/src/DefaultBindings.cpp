#include "zoriva/control/HotkeyCenter.hpp"

namespace zoriva {

namespace {

// Ctrl+Alt for the actions and Ctrl+Alt+Shift for the share toggles, never
// on keys that a common Linux desktop or the X server keeps for itself:
// Ctrl+Alt+F1...F12 switch to a text console, and GNOME, KDE Plasma, Xfce,
// Cinnamon and MATE take Ctrl+Alt with Tab (system switcher), L (lock), D
// (show desktop), Esc (kill window, system controls), F (file manager), X
// (clipboard actions), A, K, T, the arrows, Home, End and Delete.
std::vector<HotkeyBinding> makeDefaultBindings() {
    const auto controlOption = HotkeyModifiers::control | HotkeyModifiers::option;
    const auto controlOptionShift = controlOption | HotkeyModifiers::shift;
    std::vector<HotkeyBinding> bindings;
    const auto bind = [&](KeyCode key, HotkeyModifiers modifiers, UserIntent intent) {
        bindings.emplace_back(key, modifiers, std::move(intent));
    };
    for (int number = 1; number <= 9; ++number) {
        bind(*KeyCode::digit(number), controlOption, intent::SpotlightNumber{number});
    }
    bind(KeyCode::space, controlOption, intent::SpotlightUnderCursor{});
    bind(KeyCode::zero, controlOption, intent::SpotlightPrevious{});
    bind(KeyCode::u, controlOption, intent::ToggleSpotlightLock{});
    bind(KeyCode::comma, controlOption, intent::AdjustSpotlightSize{-1});
    bind(KeyCode::period, controlOption, intent::AdjustSpotlightSize{1});
    for (int number = 1; number <= 9; ++number) {
        bind(*KeyCode::digit(number), controlOptionShift, intent::ToggleSharedNumber{number});
    }
    bind(KeyCode::e, controlOption, intent::SetLayout{LayoutKind::desk});
    bind(KeyCode::s, controlOption, intent::SetLayout{LayoutKind::spotlight});
    bind(KeyCode::backslash, controlOption, intent::SetLayout{LayoutKind::split});
    bind(KeyCode::i, controlOption, intent::SetLayout{LayoutKind::inset});
    bind(KeyCode::o, controlOption, intent::SetLayout{LayoutKind::solo});
    bind(KeyCode::w, controlOption, intent::LensToFrontWindow{});
    bind(KeyCode::z, controlOption, intent::StepLensZoom{});
    bind(KeyCode::g, controlOption, intent::ToggleFollow{});
    bind(KeyCode::b, controlOption, intent::BlankUnderCursor{});
    bind(KeyCode::n, controlOption, intent::MarkFrontWindowPrivate{});
    bind(KeyCode::p, controlOption, intent::Panic{});
    bind(KeyCode::space, controlOptionShift, intent::ToggleLive{});
    bind(KeyCode::h, controlOption, intent::ToggleHold{});
    // The four keys right of L on a US keyboard, a square under the right hand.
    int scene = 1;
    for (const KeyCode key : {KeyCode::leftBracket, KeyCode::rightBracket, KeyCode::semicolon, KeyCode::quote}) {
        bind(key, controlOption, intent::RecallScene{scene++});
    }
    bind(KeyCode::grave, controlOption, intent::ToggleHUD{});
    return bindings;
}

}  // namespace

const std::vector<HotkeyBinding>& HotkeyCenter::defaultBindings() {
    static const std::vector<HotkeyBinding> bindings = makeDefaultBindings();
    return bindings;
}

}  // namespace zoriva
