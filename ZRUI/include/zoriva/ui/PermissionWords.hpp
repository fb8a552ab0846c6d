// What the interface says about screen capture being allowed, in the
// popover's permission card and on onboarding's first page. On X11 nobody
// grants access: capture works when the session offers the extensions it
// needs, so the words point there instead of at a settings page.
#pragma once

#include <array>
#include <string_view>

#include "zoriva/foundation/PermissionState.hpp"

namespace zoriva::PermissionWords {

inline constexpr std::string_view cardTitle = "Screen Recording is off";
inline constexpr std::string_view cardExplanation =
    "Zoriva captures the displays you choose and composes them into one picture. "
    "Nothing leaves this computer except the picture you share.";
inline constexpr std::string_view cardInstruction =
    "Log in to an X11 session: screen capture needs the X server's Composite, DAMAGE and XFixes extensions. "
    "Zoriva notices the change by itself.";
inline constexpr std::string_view allowButton = "Allow Screen Recording…";
inline constexpr std::string_view settingsButton = "Open Settings…";

inline constexpr std::string_view stepTitle = "Screen Recording";
// "Allowed. You are set." once granted, else what to do.
std::string_view stepStatus(PermissionState permission);

inline constexpr std::array<std::string_view, 4> promises{
    "Only the displays you choose are captured.",
    "Notifications and Zoriva’s own controls never appear in the picture.",
    "Viewers see a neutral slate until you go live.",
    "Nothing is recorded. Only the picture you share leaves this computer.",
};

}  // namespace zoriva::PermissionWords
