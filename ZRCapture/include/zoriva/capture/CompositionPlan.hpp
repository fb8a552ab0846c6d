// How one display is composed without the windows capture leaves out. The
// screen as shown (the root with its inferiors) is painted first; it is
// exact everywhere except where a left-out window shows. Those places, the
// hidden region, are filled with the background and repainted from the kept
// windows, bottom to top, each clipped to its visible part there, so that no
// pixel is drawn more than once per window and no pixel of a left-out window
// survives.
//
// Rectangles are relative to the display's top-left corner, in X pixels.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "zoriva/capture/DeskWindow.hpp"
#include "zoriva/capture/PixelRect.hpp"

namespace zoriva {

struct CompositionPlan {
    struct Repaint {
        std::uint32_t window = 0;
        PixelRect bounds{};             // the window's rectangle
        std::vector<PixelRect> clip{};  // the part of the hidden region it shows, disjoint

        bool operator==(const Repaint&) const = default;
    };

    std::vector<PixelRect> hidden{};  // disjoint; empty when nothing is left out
    std::vector<Repaint> repaints{};  // bottom to top

    // `windows` bottom to top, as the server stacks them. A left-out window
    // hides its visible part grown by `margin` pixels on every side, which
    // covers what a filter reads around each target pixel.
    static CompositionPlan make(const std::vector<DeskWindow>& windows, const PixelRect& display,
                                std::uint32_t ownProcessID, const std::set<std::string>& excluded,
                                std::int32_t margin);

    bool operator==(const CompositionPlan&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CompositionPlan::Repaint& repaint);

}  // namespace zoriva
