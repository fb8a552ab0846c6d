/*
 * Picks the preview heading; the wording is a prospect only while the air state is slate.
 */
#include "zoriva/ui/MainWindowWords.hpp"

namespace zoriva::MainWindowWords {

std::string_view previewTitle(AirState air) {
    return air == AirState::slate ? "What the call receives" : "The call receives";
}

}  // namespace zoriva::MainWindowWords
