/*
 * Fences the pointer off a virtual display's region with XFIXES pointer barriers along the lines
 * pointerBarrierLines computes from the region and the real displays' frames, each barrier letting
 * the pointer through only toward its exit. raise first lowers any earlier fence and records the
 * region and frames before any check, so sendBack can move a pointer found inside the region to
 * the nearest point of a real display even when no barrier could be made. lower and the destructor
 * delete every barrier made.
 */
#include "zoriva/sinks/PointerFence.hpp"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/sinks/DisplayParking.hpp"
#include "zoriva/sinks/PointerBarrierLines.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

namespace {

// Root coordinates are 16-bit on the wire, and the screen never passes 32767.
constexpr double largestCoordinate = 32767;

// How far the barriers reach past the region's corners: longer than one
// event's move of a fast mouse.
constexpr std::int32_t barrierReach = 128;

// Clamps into the range the 16-bit wire fields hold: -5 becomes 0 and 40000 becomes 32767.
std::uint16_t onWire(std::int32_t coordinate) {
    return std::uint16_t(std::clamp<std::int32_t>(coordinate, 0, std::int32_t(largestCoordinate)));
}

// The directions are those the pointer may cross the barrier in, so each line opens only toward
// its exit; the fallback 0 leaves it closed both ways.
std::uint32_t allowedDirections(BarrierLine::Exit exit) {
    switch (exit) {
        case BarrierLine::Exit::left: return XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X;
        case BarrierLine::Exit::right: return XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X;
        case BarrierLine::Exit::up: return XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y;
        case BarrierLine::Exit::down: return XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y;
    }
    return 0;
}

// Only whole-pixel rectangles of at least 1x1 lying within 0...32767 on both axes qualify; a width
// of 1920.5 or an x of -10 fails.
bool isFenceable(Rect region) {
    const bool whole = region.x == std::floor(region.x) && region.y == std::floor(region.y) &&
                       region.width == std::floor(region.width) && region.height == std::floor(region.height);
    return whole && region.width >= 1 && region.height >= 1 && region.minX() >= 0 && region.minY() >= 0 &&
           region.maxX() <= largestCoordinate && region.maxY() <= largestCoordinate;
}

}  // namespace

PointerFence::PointerFence(x11::X11Connection& connection)
    : m_connection(connection), m_log(ZRLog::logger("sinks.display")) {}

PointerFence::~PointerFence() { lower(); }

bool PointerFence::raise(Rect region, std::vector<Rect> realFrames) {
    lower();
    m_region = region;
    m_realFrames = std::move(realFrames);
    if (!m_connection.extensions().xfixes.usable) {
        m_log->error("The pointer cannot be fenced off the virtual display: the X server lacks XFIXES 5");
        return false;
    }
    if (!isFenceable(region)) {
        m_log->error("The pointer cannot be fenced off a virtual display of {}x{} at {},{}", region.width,
                     region.height, region.x, region.y);
        return false;
    }
    xcb_connection_t* c = m_connection.xcb();
    // Each barrier is created checked, so a refusal is known at once; it removes the barriers
    // already made, leaving no partial fence.
    for (const BarrierLine& line : pointerBarrierLines(region, m_realFrames, barrierReach)) {
        const xcb_xfixes_barrier_t barrier = xcb_generate_id(c);
        const auto error = x11::check(
            c, "XFixesCreatePointerBarrier",
            xcb_xfixes_create_pointer_barrier_checked(c, barrier, m_connection.root(), onWire(line.x1),
                                                      onWire(line.y1), onWire(line.x2), onWire(line.y2),
                                                      allowedDirections(line.exit), 0, nullptr));
        if (error) {
            m_log->error("The pointer cannot be fenced off the virtual display: {}", error->describe());
            removeBarriers();
            return false;
        }
        m_barriers.push_back(barrier);
    }
    return true;
}

void PointerFence::lower() {
    m_region = Rect{};
    m_realFrames.clear();
    removeBarriers();
}

void PointerFence::removeBarriers() {
    if (m_barriers.empty()) return;
    xcb_connection_t* c = m_connection.xcb();
    for (const std::uint32_t barrier : m_barriers) xcb_xfixes_delete_pointer_barrier(c, barrier);
    m_barriers.clear();
    m_connection.flush();
}

// Warps only a pointer on this screen, inside the recorded region, and only when the real frames
// give a nearest point; otherwise false, with the pointer left where it is.
bool PointerFence::sendBack() {
    xcb_connection_t* c = m_connection.xcb();
    const auto pointer = x11::reply(c, "QueryPointer", xcb_query_pointer(c, m_connection.root()),
                                    xcb_query_pointer_reply);
    if (!pointer || !pointer->same_screen) return false;
    const Point at{double(pointer->root_x), double(pointer->root_y)};
    if (!m_region.contains(at)) return false;
    const auto nearest = DisplayParking::nearestPoint(at, m_realFrames);
    if (!nearest) return false;
    xcb_warp_pointer(c, XCB_NONE, m_connection.root(), 0, 0, 0, 0, std::int16_t(nearest->x),
                     std::int16_t(nearest->y));
    m_connection.flush();
    return true;
}

}  // namespace zoriva
