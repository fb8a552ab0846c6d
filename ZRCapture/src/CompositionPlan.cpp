#include "zoriva/capture/CompositionPlan.hpp"

namespace zoriva {

namespace {

// The part of window `index` that no kept window above it covers.
std::vector<PixelRect> visiblePart(const std::vector<DeskWindow>& windows, const std::vector<bool>& kept,
                                   std::size_t index, std::vector<PixelRect> region) {
    for (std::size_t above = index + 1; above < windows.size() && !region.empty(); ++above) {
        if (kept[above]) region = subtract(region, windows[above].bounds);
    }
    return region;
}

PixelRect grown(const PixelRect& rect, std::int32_t margin) {
    return {rect.x - margin, rect.y - margin, rect.width + 2 * margin, rect.height + 2 * margin};
}

void addDisjoint(std::vector<PixelRect>& region, const PixelRect& piece) {
    region = subtract(region, piece);
    region.push_back(piece);
}

}  // namespace

CompositionPlan CompositionPlan::make(const std::vector<DeskWindow>& windows, const PixelRect& display,
                                      std::uint32_t ownProcessID, const std::set<std::string>& excluded,
                                      std::int32_t margin) {
    const PixelRect local{0, 0, display.width, display.height};
    std::vector<DeskWindow> placed;
    placed.reserve(windows.size());
    for (const DeskWindow& window : windows) {
        DeskWindow moved = window;
        moved.bounds = window.bounds.offsetBy(-display.x, -display.y);
        placed.push_back(std::move(moved));
    }
    std::vector<bool> kept;
    kept.reserve(placed.size());
    for (const DeskWindow& window : placed) {
        kept.push_back(!CaptureWindowRules::isLeftOut(window, ownProcessID, excluded));
    }

    CompositionPlan plan;
    for (std::size_t index = 0; index < placed.size(); ++index) {
        if (kept[index]) continue;
        const auto onDisplay = placed[index].bounds.intersection(local);
        if (!onDisplay) continue;
        for (const PixelRect& piece : visiblePart(placed, kept, index, {*onDisplay})) {
            if (const auto hidden = grown(piece, margin).intersection(local)) addDisjoint(plan.hidden, *hidden);
        }
    }
    if (plan.hidden.empty()) return plan;

    for (std::size_t index = 0; index < placed.size(); ++index) {
        if (!kept[index]) continue;
        std::vector<PixelRect> clip =
            visiblePart(placed, kept, index, intersect(plan.hidden, placed[index].bounds));
        if (!clip.empty()) plan.repaints.push_back({placed[index].id, placed[index].bounds, std::move(clip)});
    }
    return plan;
}

std::ostream& operator<<(std::ostream& out, const CompositionPlan::Repaint& repaint) {
    out << "Repaint(0x" << std::hex << repaint.window << std::dec << " " << repaint.bounds << " clip";
    for (const PixelRect& piece : repaint.clip) out << " " << piece;
    return out << ")";
}

}  // namespace zoriva
