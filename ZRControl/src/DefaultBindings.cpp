#include "zoriva/control/HotkeyCenter.hpp"

namespace zoriva {

namespace {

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
    bind(KeyCode::tab, controlOption, intent::SpotlightPrevious{});
    bind(KeyCode::l, controlOption, intent::ToggleSpotlightLock{});
    bind(KeyCode::comma, controlOption, intent::AdjustSpotlightSize{-1});
    bind(KeyCode::period, controlOption, intent::AdjustSpotlightSize{1});
    for (int number = 1; number <= 9; ++number) {
        bind(*KeyCode::digit(number), controlOptionShift, intent::ToggleSharedNumber{number});
    }
    bind(KeyCode::d, controlOption, intent::SetLayout{LayoutKind::desk});
    bind(KeyCode::s, controlOption, intent::SetLayout{LayoutKind::spotlight});
    bind(KeyCode::backslash, controlOption, intent::SetLayout{LayoutKind::split});
    bind(KeyCode::i, controlOption, intent::SetLayout{LayoutKind::inset});
    bind(KeyCode::o, controlOption, intent::SetLayout{LayoutKind::solo});
    bind(KeyCode::w, controlOption, intent::LensToFrontWindow{});
    bind(KeyCode::z, controlOption, intent::StepLensZoom{});
    bind(KeyCode::f, controlOption, intent::ToggleFollow{});
    bind(KeyCode::b, controlOption, intent::BlankUnderCursor{});
    bind(KeyCode::x, controlOption, intent::MarkFrontWindowPrivate{});
    bind(KeyCode::escape, controlOption, intent::Panic{});
    bind(KeyCode::space, controlOptionShift, intent::ToggleLive{});
    bind(KeyCode::h, controlOption, intent::ToggleHold{});
    for (int scene = 1; scene <= 4; ++scene) {
        bind(*KeyCode::function(scene), controlOption, intent::RecallScene{scene});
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
