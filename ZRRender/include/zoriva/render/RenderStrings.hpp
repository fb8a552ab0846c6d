// Every word the compositor draws.
#pragma once

#include <ostream>
#include <string>

namespace zoriva {

// The defaults are English words; a caller may replace any of them, and GlCompositor::Settings
// holds its copy in `strings`.
struct RenderStrings {
    std::string hiddenWord = "Hidden";
    std::string brand = "Zoriva";
    std::string readyLine = "Ready";
    // Two spaces, a middle dot and two spaces, held as UTF-8: the string is 6 bytes long for 5
    // characters.
    std::string codeSeparator = "  \u00B7  ";
    std::string pausedLine = "Paused";
    std::string panicLine = "Back in a moment";
    std::string blankCaption = "Blanked by presenter";
    std::string blankCaptionShort = "Blanked";
    std::string readyEyebrow = "READY";
    std::string readyTitle = "Ready to share";
    std::string readySubtitle = "Nothing is being shown yet.";
    std::string readyCodeCaption = "STAGE CODE";
    std::string pausedEyebrow = "PAUSED";
    std::string pausedTitle = "Sharing is paused";
    std::string pausedSubtitle = "Nothing is being shown.";
    std::string panicEyebrow = "HIDDEN";
    std::string panicTitle = "Screens hidden";
    std::string panicSubtitle = "The presenter has hidden everything.";

    // The defaulted comparison checks every field, so two sets that differ in any single word
    // compare unequal.
    bool operator==(const RenderStrings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RenderStrings& strings);

}  // namespace zoriva
