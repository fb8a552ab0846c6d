// How the main window and the popover tell the presenter of a notice.
#pragma once

#include <string_view>

#include "zoriva/foundation/StageNotice.hpp"

namespace zoriva::NoticeWords {

// One or two plain sentences: what happened and what it means now.
std::string_view text(StageNotice notice);

}  // namespace zoriva::NoticeWords
