/*
 * Implements the fake window system over the public `screens` map. createDisplay records the
 * request and places the made display, always numbered madeID, right of the rightmost screen; the
 * queries then read back from that map. A configuration collects origins in m_pending between
 * begin and complete, and they take effect only on complete. Each configuration call is logged to
 * `calls` in order so tests can check the sequence, and the public switches choose which failure
 * each call shows.
 */
#include "FakeVirtualDisplayPlatform.hpp"

#include <unistd.h>

#include <utility>

namespace zoriva::host {

namespace {
// configureOrigin returns this for a refused or unknown display, and the host reports it as
// cgerror=1001.
constexpr std::int32_t illegalArgument = 1001;
}  // namespace

FakeVirtualDisplayPlatform::FakeVirtualDisplayPlatform()
    : screens{{1, FakeScreen{{0, 0, 1920, 1080}, true}}} {}

FakeVirtualDisplayPlatform::~FakeVirtualDisplayPlatform() {
    // This runs only when createDisplay succeeded, so the made display is reported removed at most
    // once, when the fake is destroyed.
    if (m_made && onRemoved) onRemoved(madeID);
}

std::optional<std::string> FakeVirtualDisplayPlatform::unavailabilityReason() { return unavailable; }

std::optional<std::string> FakeVirtualDisplayPlatform::createDisplay(
    const VirtualDisplayRequest& request, std::function<void()> terminated) {
    while (hangsOnCreate) pause();
    // Only the optional's presence is tested, so an empty string still counts as a failure.
    if (createError) return createError;
    m_made = request;
    onTerminated = std::move(terminated);
    double right = 0;
    // Example: with only display 1 at {0,0,1920,1080}, right becomes 1920, so the made display
    // starts at 1920,0, which is the initial origin the host reports.
    for (const auto& [id, screen] : screens) right = std::max(right, screen.bounds.maxX());
    // The pixel size is used as the point size, and comesOnline decides whether the host ever sees
    // the display online.
    screens[madeID] = {{right, 0, double(request.width), double(request.height)}, comesOnline};
    return std::nullopt;
}

std::uint32_t FakeVirtualDisplayPlatform::displayID() { return madeID; }

// This stays zero until a display has been made.
std::uint32_t FakeVirtualDisplayPlatform::pixelWidth() { return m_made ? m_made->width : 0; }

std::uint32_t FakeVirtualDisplayPlatform::pixelHeight() { return m_made ? m_made->height : 0; }

bool FakeVirtualDisplayPlatform::isOnline(std::uint32_t display) {
    const auto found = screens.find(display);
    return found != screens.end() && found->second.isOnline;
}

Rect FakeVirtualDisplayPlatform::bounds(std::uint32_t display) {
    const auto found = screens.find(display);
    // An unknown display gives an empty Rect rather than a failure.
    return found == screens.end() ? Rect{} : found->second.bounds;
}

// The same answer is given for every display.
bool FakeVirtualDisplayPlatform::isMirrored(std::uint32_t) { return mirrored; }

std::int32_t FakeVirtualDisplayPlatform::beginConfiguration() {
    calls.push_back("begin");
    // Origins left over from an earlier unfinished configuration are discarded.
    m_pending.clear();
    return 0;
}

std::int32_t FakeVirtualDisplayPlatform::configureOrigin(std::uint32_t display, std::int32_t x,
                                                         std::int32_t y) {
    calls.push_back("origin " + std::to_string(display) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    // The call is logged before this check, so a refused origin still appears in `calls`, and it
    // leaves the pending origins unchanged.
    if (refusedOrigin == display || !screens.contains(display)) return illegalArgument;
    m_pending[display] = {double(x), double(y)};
    return 0;
}

std::int32_t FakeVirtualDisplayPlatform::completeConfiguration() {
    calls.push_back("complete");
    // m_pending is a std::map, so origins apply in ascending display order; only x and y change
    // and the sizes stay.
    for (const auto& [display, origin] : m_pending) {
        screens[display].bounds.x = origin.x;
        screens[display].bounds.y = origin.y;
    }
    return 0;
}

void FakeVirtualDisplayPlatform::cancelConfiguration() {
    calls.push_back("cancel");
    // Dropping the pending origins means nothing moves.
    m_pending.clear();
}

}  // namespace zoriva::host
