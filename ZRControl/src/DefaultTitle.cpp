/*
 * Gives every UserIntent alternative an English title, through std::visit over an Overloaded set
 * of lambdas. Any alternative that no lambda accepts makes the visit fail to compile. Intents that
 * set a value get a title that depends on that value, such as on or off, locked or unlocked, or a
 * number. Toggle intents get a fixed title that names both directions. Lens, follow and route
 * titles are built by helpers, and layout names come from rawValue with the first letter
 * capitalised.
 */
#include <cstdio>

#include "zoriva/control/HotkeyBinding.hpp"
#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

namespace {

// Capitalises only an ASCII lower-case first letter, so "split" becomes "Split"; an empty string,
// or one that starts with a digit, an upper-case letter or a non-ASCII byte, is returned
// unchanged.
std::string capitalised(std::string_view text) {
    std::string result(text);
    if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') result[0] = char(result[0] - 'a' + 'A');
    return result;
}

std::string lensTitle(const LensSetting& setting) {
    // Each lambda returns std::string, so the visit has one result type for all four lens
    // settings.
    return std::visit(Overloaded{[](lens::Off) -> std::string { return "Lens off"; },
                                 [](lens::Auto) -> std::string { return "Lens automatic"; },
                                 [](lens::Window) -> std::string { return "Lens on the front window"; },
                                 [](lens::Zoom zoom) -> std::string {
                                     char factor[32];
                                     // %g drops trailing zeros, so a factor of 2.0 reads "Lens
                                     // zoom 2×" and 1.5 reads "Lens zoom 1.5×"; 32 bytes holds any
                                     // %g form of a double, exponent included.
                                     std::snprintf(factor, sizeof factor, "%g", zoom.factor);
                                     return "Lens zoom " + std::string(factor) + "×";
                                 }},
                      setting);
}

std::string followTitle(FollowKind follow) {
    // Each enumerator returns its own title; only a value outside them, such as an integer cast to
    // FollowKind, reaches the plain fallback below.
    switch (follow) {
        case FollowKind::off: return "Follow off";
        case FollowKind::actions: return "Follow clicks, typing and scrolling";
        case FollowKind::cursor: return "Follow the cursor";
        case FollowKind::window: return "Follow the front window";
    }
    return "Follow";
}

std::string routeTitle(const intent::SetRoute& route) {
    const std::string verb = route.enabled ? "Turn on the " : "Turn off the ";
    // Any kind other than virtualDisplay is named the Stage window.
    return verb + (route.kind == SinkKind::virtualDisplay ? "virtual display" : "Stage window");
}

}  // namespace

std::string HotkeyBinding::defaultTitle(const UserIntent& intent) {
    using std::to_string;
    // Lambdas that return a string literal declare -> std::string, because std::visit needs every
    // lambda to return the same type and a literal alone would deduce const char*.
    return std::visit(
        Overloaded{
            [](const intent::Spotlight&) -> std::string { return "Spotlight a display"; },
            [](const intent::SpotlightNumber& i) { return "Spotlight display " + to_string(i.number); },
            [](const intent::SetSpotlightLocked& i) -> std::string {
                // Setting intents read their field, so the same intent type gives opposite titles
                // for true and false.
                return i.locked ? "Lock the spotlight" : "Unlock the spotlight";
            },
            [](const intent::AdjustSpotlightSize& i) -> std::string {
                // A delta of zero counts as larger, as does any positive step.
                return i.delta >= 0 ? "Larger spotlight" : "Smaller spotlight";
            },
            [](const intent::SetShared& i) -> std::string {
                // The title names no display, because the intent's title reads only its shared
                // flag.
                return i.shared ? "Share a display" : "Stop sharing a display";
            },
            [](const intent::ToggleSharedNumber& i) {
                // std::to_string formats the display number, so display 3 reads "Share or stop
                // sharing display 3".
                return "Share or stop sharing display " + to_string(i.number);
            },
            [](const intent::SetLayout& i) { return capitalised(rawValue(i.layout)) + " layout"; },
            [](const intent::SetLens& i) { return lensTitle(i.lens); },
            [](const intent::SetFollow& i) { return followTitle(i.follow); },
            [](const intent::SetDeskLift& i) -> std::string {
                // Only the enabled flag decides the title; disabled reads as keeping the Desk
                // flat.
                return i.enabled ? "Bring the active display forward on the Desk" : "Keep the Desk flat";
            },
            [](const intent::SetBlank& i) -> std::string {
                return i.blank ? "Blank a display" : "Show a blanked display";
            },
            [](const intent::SetNeverShare& i) -> std::string {
                return i.neverShare ? "Never share a display" : "Allow sharing a display";
            },
            [](const intent::SetHold& i) -> std::string { return i.hold ? "Hold the picture" : "Release the picture"; },
            [](const intent::RecallScene& i) { return "Recall scene " + to_string(i.slot); },
            [](const intent::SaveScene& i) { return "Save scene " + to_string(i.slot); },
            [](const intent::SetCanvas& i) {
                // The width and height text comes from std::to_string, so how it looks depends on
                // the type of the size fields.
                return "Canvas " + to_string(i.size.width) + " × " + to_string(i.size.height);
            },
            [](const intent::SetRoute& i) { return routeTitle(i); },
            [](const intent::SpotlightUnderCursor&) -> std::string { return "Spotlight the display under the cursor"; },
            [](const intent::SpotlightPrevious&) -> std::string { return "Back to the previous spotlight"; },
            [](const intent::ToggleSpotlightLock&) -> std::string { return "Lock or unlock the spotlight"; },
            [](const intent::LensToFrontWindow&) -> std::string { return "Lens on the front window"; },
            [](const intent::StepLensZoom&) -> std::string { return "Step the Lens zoom"; },
            [](const intent::ToggleFollow&) -> std::string { return "Follow on or off"; },
            [](const intent::ToggleDeskLift&) -> std::string {
                return "Bring the active display forward on the Desk, or not";
            },
            [](const intent::BlankUnderCursor&) -> std::string { return "Blank the display under the cursor"; },
            [](const intent::MarkFrontWindowPrivate&) -> std::string { return "Keep the front window private"; },
            [](const intent::Panic&) -> std::string { return "Panic: blank everything"; },
            [](const intent::RestoreFromPanic&) -> std::string { return "Restore after panic"; },
            [](const intent::GoLive&) -> std::string { return "Go live"; },
            [](const intent::GoToSlate&) -> std::string { return "Back to the slate"; },
            [](const intent::ToggleLive&) -> std::string { return "Go live or back to the slate"; },
            [](const intent::ToggleHold&) -> std::string { return "Hold or release the picture"; },
            [](const intent::ToggleHUD&) -> std::string { return "Show or hide the HUD"; },
            [](const intent::OpenMainWindow&) -> std::string { return "Open Zoriva"; },
            [](const intent::RequestScreenRecordingPermission&) -> std::string {
                return "Ask for Screen Recording permission";
            },
            [](const intent::OpenScreenRecordingSettings&) -> std::string { return "Open Screen Recording settings"; },
            [](const intent::Quit&) -> std::string { return "Quit Zoriva"; }},
        intent);
}

}  // namespace zoriva
