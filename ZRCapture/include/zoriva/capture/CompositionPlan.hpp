// How one display is composed without the windows capture leaves out: every
// kept window is painted from its own pixels (never from the screen, which
// shows the left-out ones too), bottom to top, each clipped to the part of
// it that no opaque kept window above covers, so that a pixel is painted
// once however many windows are stacked; the background fills what no
// opaque kept window covers. A left-out window leaves no trace: what lies
// beneath it shows instead. Private areas (the parts of never-share displays
// that overlap this one) are background whatever lies on them.
//
// Rectangles are relative to the display's top-left corner, in X pixels.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "zoriva/capture/DeskWindow.hpp"
#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva {

struct CompositionPlan {
    struct Paint {
        std::uint32_t window = 0;
        std::vector<PixelRect> clip{};  // the part of the window that shows, disjoint

        bool operator==(const Paint&) const = default;
    };

    std::vector<PixelRect> background{};  // disjoint, filled black
    std::vector<Paint> paints{};          // bottom to top

    // `windows` bottom to top, as the server stacks them; `privateAreas` on the screen.
    static CompositionPlan make(const std::vector<DeskWindow>& windows, const PixelRect& display,
                                std::uint32_t ownProcessID, const std::set<std::string>& excluded,
                                const std::vector<PixelRect>& privateAreas = {});

    bool operator==(const CompositionPlan&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CompositionPlan::Paint& paint);

}  // namespace zoriva
