// What assistive technology announces when the Stage changes.
#pragma once

#include <optional>
#include <string>

#include "zoriva/foundation/StageSnapshot.hpp"

namespace zoriva::StageAnnouncement {

// One sentence naming what changed from `old` to `now` (air, spotlight, and
// each display that was shared, removed, blanked or revealed), parts joined
// by ". "; none when nothing worth announcing changed.
std::optional<std::string> message(const StageSnapshot& old, const StageSnapshot& now);

}  // namespace zoriva::StageAnnouncement
