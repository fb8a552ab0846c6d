// One display's row in the main window: its status word, readability badge
// and the buttons that share, blank or unlock it.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/ReadabilityPresentation.hpp"

namespace zoriva {

struct DisplayRowButton {
    std::string title{};
    std::string help{};
    std::string accessibleName{};
    UserIntent intent{};
    bool requiresHold = false;  // fires only through HoldToConfirm
    bool isOn = false;          // drawn pressed: shared, blanked

    bool operator==(const DisplayRowButton&) const = default;
};

struct DisplayRowPresentation {
    std::string number{};  // "2"
    std::string name{};
    std::string status{};  // the status word: "LIVE", "LOCKED", ...
    std::optional<ReadabilityPresentation> readability{};
    // Share or remove; for a never-share display, allow sharing.
    DisplayRowButton share{};
    // Blank or reveal, for a shared display only; revealing takes a hold,
    // so a slip cannot put a hidden display back in front of viewers.
    std::optional<DisplayRowButton> blank{};

    static DisplayRowPresentation resolve(const DisplayTile& tile, AirState air);

    bool operator==(const DisplayRowPresentation&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DisplayRowButton& button);
std::ostream& operator<<(std::ostream& out, const DisplayRowPresentation& row);

}  // namespace zoriva
