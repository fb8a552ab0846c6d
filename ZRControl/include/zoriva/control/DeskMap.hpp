// Which display a point or a window is on, over the usable displays: frames
// that are finite with a positive size. Activity on the application's own
// virtual displays is never attributed to any display.
#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

struct DeskMap {
    std::vector<DisplayDescriptor> physical{};  // in desk order
    std::vector<DisplayDescriptor> virtualDisplays{};  // the application's own, in desk order
    std::optional<double> mainDisplayHeight{};

    DeskMap() = default;
    explicit DeskMap(const std::vector<DisplayDescriptor>& displays);

    // The physical display containing the point (left and top edges inside),
    // else the nearest one; none for a non-finite point or one on, or nearest
    // to, a virtual display.
    std::optional<DisplayDescriptor> display(Point point) const;
    // The display whose overlap with the rectangle has the largest positive
    // area (first wins ties); none when that is a virtual display.
    std::optional<DisplayDescriptor> display(const Rect& showingMostOf) const;

    bool operator==(const DeskMap&) const = default;
};

// True for a frame with finite edges and a positive size.
bool isUsableFrame(const Rect& frame);

std::ostream& operator<<(std::ostream& out, const DeskMap& desk);

}  // namespace zoriva
