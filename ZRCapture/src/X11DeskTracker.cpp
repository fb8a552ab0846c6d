/*
 * Keeps the stream's view of the root's viewable top-level windows current from the events of its
 * connection. handle sorts each event. Error replies and structure changes on the root mark the
 * stacking stale. Damage on the display and structure changes mark the display changed. Owner
 * property changes, and windows made, mapped or removed inside a top-level, mark that top-level's
 * owners stale. refresh, called after events, re-reads the root's children in one batch, reads
 * owners only for new or stale top-levels, forgets those no longer viewable, and creates or
 * destroys DAMAGE objects to match which windows are kept. plan turns the last read into a
 * CompositionPlan.
 */
#include "X11DeskTracker.hpp"

#include <algorithm>

#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// Windows of this depth carry alpha and show what lies beneath them.
constexpr std::uint8_t translucentDepth = 32;
// Selected on each top-level and on every window inside one: property changes reveal owner
// changes, and substructure events reveal children made, mapped or removed.
constexpr std::uint32_t followedEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

// The structure event types; handle reports any other type as not the desk's.
bool isStructureEvent(std::uint8_t type) {
    switch (type) {
        case XCB_CREATE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
            return true;
        default:
            return false;
    }
}

// The window whose children a structure event reports on: every such event
// names it first after the sequence number (CreateNotify calls it the parent).
xcb_window_t reportingWindow(const xcb_generic_event_t& event) {
    // CreateNotify holds the parent at this offset, so a window made under a followed window is
    // treated as a change inside its top-level.
    return reinterpret_cast<const xcb_map_notify_event_t&>(event).event;
}

}  // namespace

X11DeskTracker::X11DeskTracker(xcb_connection_t* connection, xcb_window_t root, X11Composer& composer,
                               std::uint32_t ownProcessID)
    : m_connection(connection),
      m_root(root),
      m_composer(composer),
      m_ownProcessID(ownProcessID),
      m_owners(connection) {
    // Without DAMAGE, m_damageEvent stays 0 and no window is watched for pixel changes. Only
    // structure, owner, display, exclusion and private area changes then set the changed flag.
    if (const auto* damage = xcb_get_extension_data(connection, &xcb_damage_id); damage && damage->present) {
        // The extension's events are numbered from first_event, so this is the type handle
        // compares against.
        m_damageEvent = std::uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
    }
}

X11DeskTracker::~X11DeskTracker() {
    // Destroys each window's damage and lets the composer free its picture.
    for (auto& [window, tracked] : m_tracked) forget(window, tracked);
}

void X11DeskTracker::setDisplay(const PixelRect& display) {
    // An equal rectangle leaves the changed flag alone, so the next frame is not forced complete.
    if (display == m_display) return;
    m_display = display;
    m_changed = true;
}

// Marks the display changed even when the set is equal. Damage is re-matched at once against the
// current windows, so newly excluded windows stop reporting and newly kept ones start.
void X11DeskTracker::setExcluded(std::set<std::string> excluded) {
    m_excluded = std::move(excluded);
    m_changed = true;
    followDamage();
}

void X11DeskTracker::setPrivateAreas(std::vector<PixelRect> areas) {
    if (areas == m_privateAreas) return;
    m_privateAreas = std::move(areas);
    m_changed = true;
}

bool X11DeskTracker::handle(const xcb_generic_event_t& event) {
    // Clearing the top bit treats events sent with SendEvent like the server's own.
    const std::uint8_t type = event.response_type & 0x7f;
    // Type 0 is an error reply.
    if (type == 0) {
        m_stale = true;  // a request on a window that just went away
        return true;
    }
    if (m_damageEvent != 0 && type == m_damageEvent) {
        const auto& damaged = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        // Emptying the whole damage lets the server report again at the next change, since
        // NON_EMPTY level sends one notify until the damage is emptied.
        xcb_damage_subtract(m_connection, damaged.damage, XCB_NONE, XCB_NONE);
        // The area is relative to the window and geometry is the window's position, so the sum is
        // on the root. For example, a window at (100,50) damaged at (10,20,30,40) gives
        // (110,70,30,40), which counts only if it overlaps the display.
        const PixelRect area{damaged.geometry.x + damaged.area.x, damaged.geometry.y + damaged.area.y,
                             damaged.area.width, damaged.area.height};
        if (area.intersection(m_display)) m_changed = true;
        return true;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // The window may be a top-level or one followed inside it; ownerChanged resolves which.
        if (m_owners.describesOwner(changed.atom)) ownerChanged(changed.window);
        return true;
    }
    if (!isStructureEvent(type)) return false;
    // Events reported by a followed window inside a top-level.
    if (reportingWindow(event) != m_root) {
        handleInside(type, event);
        return true;
    }
    // A new child is not viewable until it maps, so only the stacking is re-read and the display
    // is not marked changed.
    if (type == XCB_CREATE_NOTIFY) {
        m_stale = true;
        return true;
    }
    if (type == XCB_MAP_NOTIFY) {
        // A client names its class before it maps, so the owner is read again at each map.
        const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (const auto found = m_tracked.find(mapped.window); found != m_tracked.end()) {
            found->second.ownerStale = true;
        }
    }
    // Maps, unmaps, destroys, moves and restacking on the root change what the display shows.
    structureChanged();
    return true;
}

void X11DeskTracker::structureChanged() {
    m_stale = true;
    m_changed = true;
}

void X11DeskTracker::ownerChanged(xcb_window_t window) {
    // An inner window is resolved to its top-level. A window that is neither followed nor tracked
    // is ignored.
    if (const auto inside = m_topLevelOf.find(window); inside != m_topLevelOf.end()) window = inside->second;
    const auto found = m_tracked.find(window);
    if (found == m_tracked.end()) return;
    found->second.ownerStale = true;
    structureChanged();
}

void X11DeskTracker::handleInside(std::uint8_t type, const xcb_generic_event_t& event) {
    // Moves and restacking inside a top-level change only its pixels, which DAMAGE reports.
    if (type == XCB_CONFIGURE_NOTIFY || type == XCB_GRAVITY_NOTIFY || type == XCB_CIRCULATE_NOTIFY) return;
    // A window made, mapped, unmapped, destroyed or reparented inside may bring a different owner.
    ownerChanged(reportingWindow(event));
}

void X11DeskTracker::follow(xcb_window_t topLevel, Tracked& tracked, std::vector<xcb_window_t> inside) {
    // The old entries are erased before the new ones are added, so a window still inside keeps its
    // mapping.
    for (const xcb_window_t window : tracked.inside) m_topLevelOf.erase(window);
    for (const xcb_window_t window : inside) {
        m_topLevelOf[window] = topLevel;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &followedEvents);
    }
    tracked.inside = std::move(inside);
}

void X11DeskTracker::forget(xcb_window_t topLevel, Tracked& tracked) {
    // The entry in m_tracked is left for the caller to erase.
    dropDamage(tracked);
    m_composer.forget(topLevel);
    for (const xcb_window_t window : tracked.inside) m_topLevelOf.erase(window);
}

bool X11DeskTracker::isLeftOut(const DeskWindow& window) const {
    return CaptureWindowRules::isLeftOut(window, m_ownProcessID, m_excluded);
}

void X11DeskTracker::refresh() {
    if (!m_stale) return;
    // Cleared before the requests, so an error reply caused by them sets it again through handle.
    m_stale = false;
    const auto tree = x11::Owned<xcb_query_tree_reply_t>(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const auto count = std::size_t(xcb_query_tree_children_length(tree.get()));
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    attributes.reserve(count);
    geometries.reserve(count);
    // Every request is sent before any reply is awaited, making one round trip rather than one per
    // child.
    for (std::size_t index = 0; index < count; ++index) {
        attributes.push_back(xcb_get_window_attributes(m_connection, children[index]));
        geometries.push_back(xcb_get_geometry(m_connection, children[index]));
    }
    std::vector<DeskWindow> windows;
    X11Composer::Sources sources;
    // Query-tree children come bottom to top, so windows keeps the stacking order.
    for (std::size_t index = 0; index < count; ++index) {
        const auto attribute =
            x11::Owned<xcb_get_window_attributes_reply_t>(xcb_get_window_attributes_reply(m_connection, attributes[index], nullptr));
        const auto geometry = x11::Owned<xcb_get_geometry_reply_t>(xcb_get_geometry_reply(m_connection, geometries[index], nullptr));
        // A window that vanished gives a null reply. Unviewable and InputOnly windows have no
        // pixels.
        if (!attribute || !geometry || attribute->map_state != XCB_MAP_STATE_VIEWABLE ||
            attribute->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            continue;
        }
        // Geometry's position is the outer corner and its size excludes the border. For example, x
        // 100, width 640 and border 2 give a rectangle from 100 of width 644, with the source
        // origin at 102.
        const std::int32_t border = geometry->border_width;
        DeskWindow window{children[index],
                          {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border}};
        // Depth 32 carries alpha, so the window may show what lies beneath it.
        window.opaque = geometry->depth != translucentDepth;
        windows.push_back(std::move(window));
        sources[children[index]] = {attribute->visual, geometry->x + border, geometry->y + border};
    }

    std::vector<xcb_window_t> unknown;
    for (const DeskWindow& window : windows) {
        const auto found = m_tracked.find(window.id);
        // Only new top-levels and those with stale owners are read.
        if (found != m_tracked.end() && !found->second.ownerStale) continue;
        unknown.push_back(window.id);
        // Followed before it is read, so a change while it is read is not missed.
        xcb_change_window_attributes(m_connection, window.id, XCB_CW_EVENT_MASK, &followedEvents);
    }
    // trees is taken as one entry per unknown window, in the same order.
    std::vector<WindowTree> trees = m_owners.read(unknown);
    for (std::size_t index = 0; index < unknown.size(); ++index) {
        // operator[] makes the entry for a window seen for the first time.
        Tracked& tracked = m_tracked[unknown[index]];
        tracked.owners = std::move(trees[index].owners);
        tracked.ownerStale = false;
        follow(unknown[index], tracked, std::move(trees[index].inside));
    }
    // Top-levels no longer viewable lose their damage, composer picture and inner mappings.
    for (auto it = m_tracked.begin(); it != m_tracked.end();) {
        if (sources.contains(it->first)) {
            ++it;
            continue;
        }
        forget(it->first, it->second);
        it = m_tracked.erase(it);
    }
    // at() finds every window, since each was already tracked or was just added.
    for (DeskWindow& window : windows) window.owners = m_tracked.at(window.id).owners;
    m_windows = std::move(windows);
    m_sources = std::move(sources);
    // Runs after m_windows is replaced, so new windows get damage and vanished ones are not
    // visited.
    followDamage();
}

void X11DeskTracker::followDamage() {
    if (m_damageEvent == 0) return;
    for (const DeskWindow& window : m_windows) {
        Tracked& tracked = m_tracked.at(window.id);
        const bool wanted = !isLeftOut(window);
        // A window that already has damage keeps it. Only kept windows without damage get a new
        // object.
        if (wanted && tracked.damage == XCB_NONE) {
            tracked.damage = xcb_generate_id(m_connection);
            xcb_damage_create(m_connection, tracked.damage, window.id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        } else if (!wanted) {
            dropDamage(tracked);
        }
    }
}

void X11DeskTracker::dropDamage(Tracked& tracked) {
    if (tracked.damage == XCB_NONE) return;
    xcb_damage_destroy(m_connection, tracked.damage);
    tracked.damage = XCB_NONE;
}

CompositionPlan X11DeskTracker::plan() const {
    return CompositionPlan::make(m_windows, m_display, m_ownProcessID, m_excluded, m_privateAreas);
}

}  // namespace zoriva
