/*
 * Turns raw facts about the front window into an observation: nothing known, Zoriva's own process,
 * or another window with an optional outer frame. The frame is the client rectangle grown by the
 * frame extents. It is dropped when the window is not viewable or when either side is below the
 * minimum.
 */
#include "zoriva/control/FrontWindowFacts.hpp"

namespace zoriva {

namespace {
// The smallest width and height, in clientRect's units, for which a frame is reported.
constexpr double minimumSide = 40;
}  // namespace

std::optional<Rect> frontWindowFrame(const FrontWindowFacts& facts) {
    if (!facts.isViewable)
        return std::nullopt;
    Rect frame = facts.clientRect;
    if (const auto& extents = facts.frameExtents) {
        // Extents are ordered left, right, top, bottom. Client (100, 50, 800, 600) with extents
        // {2, 2, 30, 2} gives (98, 20, 804, 632).
        const auto [left, right, top, bottom] = *extents;
        frame = {frame.x - left, frame.y - top, frame.width + left + right,
                 frame.height + top + bottom};
    }
    // Written as a negated >= so that a NaN size is rejected too.
    if (!(frame.width >= minimumSide && frame.height >= minimumSide))
        return std::nullopt;
    return frame;
}

FrontWindowObservation observeFrontWindow(const std::optional<FrontWindowFacts>& facts,
                                          std::uint32_t ownPid) {
    // With no facts, the result is a window observation without a frame, not an error.
    if (!facts)
        return observation::Window{};
    // Either a matching window class or a matching pid is enough; an absent pid never equals
    // ownPid.
    if (facts->windowClass == ownWindowClass || facts->pid == ownPid)
        return observation::OwnProcess{};
    return observation::Window{frontWindowFrame(*facts)};
}

std::ostream& operator<<(std::ostream& out, const FrontWindowFacts& facts) {
    out << "FrontWindowFacts(" << facts.windowClass.value_or("no class") << ", pid ";
    if (facts.pid) {
        out << *facts.pid;
    } else {
        out << "none";
    }
    out << (facts.isViewable ? ", viewable " : ", hidden ") << facts.clientRect;
    if (const auto& e = facts.frameExtents)
        out << " extents " << (*e)[0] << "," << (*e)[1] << "," << (*e)[2] << "," << (*e)[3];
    return out << ")";
}

}  // namespace zoriva
