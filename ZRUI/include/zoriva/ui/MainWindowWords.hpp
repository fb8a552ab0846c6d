// The main window's own words: section titles, the air buttons beyond the
// primary one, the preview's title and the slate code's help.
#pragma once

#include <string_view>

#include "zoriva/foundation/AirState.hpp"

namespace zoriva::MainWindowWords {

inline constexpr std::string_view windowTitle = "Zoriva";
inline constexpr std::string_view noOutputRunning = "No output is running";

inline constexpr std::string_view holdButton = "Hold";
inline constexpr std::string_view holdHelp = "Hold: freeze the picture viewers see";
inline constexpr std::string_view resumeHelp = "Resume the live picture";
inline constexpr std::string_view panicButton = "Panic";
inline constexpr std::string_view panicHelp = "Panic: blank everything at once";

// "What the call receives" on the slate, where the preview is a rehearsal;
// "The call receives" once a picture is on air.
std::string_view previewTitle(AirState air);

inline constexpr std::string_view displaysTitle = "Displays";
inline constexpr std::string_view layoutTitle = "Layout";
inline constexpr std::string_view liftTitle = "Lift the Working Display in Desk";
inline constexpr std::string_view liftHelp = "In Desk, the display you’re working on comes forward.";
inline constexpr std::string_view lensTitle = "Lens";
inline constexpr std::string_view followTitle = "Follow";
inline constexpr std::string_view outputsTitle = "Outputs";
inline constexpr std::string_view slateCodeTitle = "Slate code";
inline constexpr std::string_view slateCodeHelp =
    "Viewers see this code on the slate. If they see it, they are seeing Zoriva";
inline constexpr std::string_view keysTitle = "Keys";
inline constexpr std::string_view keysChangeHelp = "Click, then press the new keys. Esc keeps these";
inline constexpr std::string_view keysRecording = "Press the new keys…";

}  // namespace zoriva::MainWindowWords
