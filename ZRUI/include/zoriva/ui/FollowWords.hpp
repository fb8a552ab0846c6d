// The names of the Follow modes, what each does, and the sentence that
// explains where the spotlight will go.
#pragma once

#include <string>
#include <string_view>

#include "zoriva/foundation/FollowKind.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"

namespace zoriva {

// "Off", "Actions", "Cursor", "Window".
std::string_view title(FollowKind follow);
std::string_view summary(FollowKind follow);
std::string_view sentence(FollowKind follow);
// The sentence of the snapshot's Follow mode, or "The spotlight is locked on
// display N" while the spotlight is locked on a display that has a tile.
std::string sentence(const StageSnapshot& snapshot);

}  // namespace zoriva
