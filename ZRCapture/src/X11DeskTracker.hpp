// Follows the desk's top-level windows on one stream's connection: their
// stacking, rectangles and owners, and DAMAGE on each window the stream
// keeps, so that a still display costs nothing and a change anywhere on it
// makes the next frame complete.
//
// Owners are read for every window inside a top-level and read again when
// one of those windows changes its owner's properties or another window is
// moved, mapped or made inside it, so a window that names its owner late or
// joins an existing frame is decided anew before the next frame.
//
// Windows come and go between any two requests; errors for windows that
// just vanished are expected, and any of them makes the next frame re-read
// the stacking. Stream thread only.
#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "X11Composer.hpp"
#include "X11WindowOwners.hpp"
#include "zoriva/capture/CompositionPlan.hpp"
#include "zoriva/capture/DeskWindow.hpp"

namespace zoriva {

class X11DeskTracker {
public:
    // Wants SubstructureNotify on the root selected on `connection`.
    X11DeskTracker(xcb_connection_t* connection, xcb_window_t root, X11Composer& composer,
                   std::uint32_t ownProcessID);
    ~X11DeskTracker();
    X11DeskTracker(const X11DeskTracker&) = delete;
    X11DeskTracker& operator=(const X11DeskTracker&) = delete;

    void setDisplay(const PixelRect& display);
    // Normalized identifiers; the next frame is complete.
    void setExcluded(std::set<std::string> excluded);
    // Screen rectangles blacked out of the display; the next frame is complete when they change.
    void setPrivateAreas(std::vector<PixelRect> areas);

    // Takes one event of the connection; false when it is none of the desk's.
    bool handle(const xcb_generic_event_t& event);
    // Re-reads the stacking and owners when the structure changed.
    void refresh();

    // Something on the display changed since the last clearChanged().
    bool hasChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

    CompositionPlan plan() const;
    const X11Composer::Sources& sources() const { return m_sources; }
    const std::vector<DeskWindow>& windows() const { return m_windows; }

private:
    struct Tracked {
        std::vector<WindowOwner> owners;
        std::vector<xcb_window_t> inside;  // followed for owner changes
        bool ownerStale = false;  // read again at the next refresh
        xcb_damage_damage_t damage = XCB_NONE;
    };

    void structureChanged();
    // The top-level that holds `window` (itself when it is one) has an owner to read again.
    void ownerChanged(xcb_window_t window);
    void handleInside(std::uint8_t type, const xcb_generic_event_t& event);
    void follow(xcb_window_t topLevel, Tracked& tracked, std::vector<xcb_window_t> inside);
    void forget(xcb_window_t topLevel, Tracked& tracked);
    bool isLeftOut(const DeskWindow& window) const;
    void followDamage();
    void dropDamage(Tracked& tracked);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    X11Composer& m_composer;
    const std::uint32_t m_ownProcessID;
    const X11WindowOwners m_owners;
    std::uint8_t m_damageEvent = 0;
    PixelRect m_display{};
    std::set<std::string> m_excluded;
    std::vector<PixelRect> m_privateAreas;
    std::vector<DeskWindow> m_windows;  // viewable, bottom to top
    X11Composer::Sources m_sources;
    std::unordered_map<xcb_window_t, Tracked> m_tracked;  // every viewable top-level
    std::unordered_map<xcb_window_t, xcb_window_t> m_topLevelOf;  // every followed window inside one
    bool m_stale = true;
    bool m_changed = true;
};

}  // namespace zoriva
