// Everything the interface draws about the Stage. A default-constructed
// snapshot is the empty one: on the slate, Spotlight layout, nothing shared.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/FollowKind.hpp"
#include "zoriva/foundation/LayoutKind.hpp"
#include "zoriva/foundation/LensSetting.hpp"
#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/StageSuggestion.hpp"

namespace zoriva {

struct StageSnapshot {
    AirState air = AirState::slate;
    LayoutKind layout = LayoutKind::spotlight;
    FollowKind follow = FollowKind::actions;
    LensSetting lens = lens::Auto{};
    bool isLensActive = false;
    bool isSpotlightLocked = false;
    std::optional<DisplayID> spotlight{};
    std::vector<DisplayTile> tiles{};  // desk order
    PixelSize canvas = PixelSize::p1080;
    std::optional<StageSuggestion> suggestion{};
    bool isDeskLiftOn = true;
    std::optional<std::string> slateCode{};

    static StageSnapshot empty() { return {}; }

    // The first tile of the spotlit display, none without a spotlight or such a tile.
    std::optional<DisplayTile> spotlightTile() const;

    bool operator==(const StageSnapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StageSnapshot& snapshot);

}  // namespace zoriva
