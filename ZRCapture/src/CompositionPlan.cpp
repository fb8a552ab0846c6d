/*
 * Plans how to compose one display from a window list in which later windows cover earlier ones.
 * Each kept window gets the parts of it that no private area and no opaque window above covers.
 * The background is what opaque windows leave uncovered, plus every private area.
 */
#include "zoriva/capture/CompositionPlan.hpp"

namespace zoriva {

CompositionPlan CompositionPlan::make(const std::vector<DeskWindow>& windows, const PixelRect& display,
                                      std::uint32_t ownProcessID, const std::set<std::string>& excluded,
                                      const std::vector<PixelRect>& privateAreas) {
    const PixelRect local{0, 0, display.width, display.height};
    std::vector<PixelRect> hidden;
    for (const PixelRect& area : privateAreas) {
        // Private areas move into display-local coordinates and are cut to the display: on a
        // display at x 1920 of width 1920, an area at x 1800 of width 200 becomes x 0, width 80.
        if (const auto onDisplay = area.offsetBy(-display.x, -display.y).intersection(local)) {
            hidden.push_back(*onDisplay);
        }
    }
    std::vector<const DeskWindow*> kept;
    std::vector<PixelRect> bounds;
    for (const DeskWindow& window : windows) {
        if (CaptureWindowRules::isLeftOut(window, ownProcessID, excluded)) continue;
        kept.push_back(&window);
        // Bounds are stored for every kept window, on the display or not, so bounds[i] matches
        // kept[i].
        bounds.push_back(window.bounds.offsetBy(-display.x, -display.y));
    }

    CompositionPlan plan;
    plan.background = {local};
    for (std::size_t index = 0; index < kept.size(); ++index) {
        const auto onDisplay = bounds[index].intersection(local);
        if (!onDisplay) continue;
        std::vector<PixelRect> clip{*onDisplay};
        for (const PixelRect& area : hidden) clip = subtract(clip, area);
        for (std::size_t above = index + 1; above < kept.size() && !clip.empty(); ++above) {
            // Translucent windows above let this one show through, so only opaque ones cut its
            // clip.
            if (kept[above]->opaque) clip = subtract(clip, bounds[above]);
        }
        if (clip.empty()) continue;
        plan.paints.push_back({kept[index]->id, std::move(clip)});
        if (kept[index]->opaque) plan.background = subtract(plan.background, *onDisplay);
    }
    // Whatever lies on a private area, it shows as background.
    for (const PixelRect& area : hidden) {
        plan.background = subtract(plan.background, area);
        plan.background.push_back(area);
    }
    return plan;
}

std::ostream& operator<<(std::ostream& out, const CompositionPlan::Paint& paint) {
    out << "Paint(0x" << std::hex << paint.window << std::dec << " clip";
    for (const PixelRect& piece : paint.clip) out << " " << piece;
    return out << ")";
}

}  // namespace zoriva
