/*
 * Connects X11 events to the topology service. Reconfiguration registration selects RandR screen,
 * CRTC, output and property notices on the root window and routes both RandR event kinds to
 * TopologyService::reconfigurationCallback. Observers watch ConfigureNotify on the root window and
 * report screen parameter changes. Subscriptions are held per token and dropping them by erasing
 * the token ends the routing.
 */
#include "zoriva/topology/RandrNotifications.hpp"

#include <xcb/randr.h>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/topology/TopologyService.hpp"

namespace zoriva {

namespace {

constexpr std::uint16_t randrChanges = XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY;

}  // namespace

RandrNotifications::RandrNotifications(x11::X11Connection& connection, x11::EventRouter& router,
                                       Scheduler& mainLoop)
    : m_connection(connection), m_router(router), m_mainLoop(mainLoop) {}

std::int32_t RandrNotifications::registerReconfigurationCallback(Token token) {
    const x11::ExtensionInfo& randr = m_connection.extensions().randr;
    // -1 when the server lacks a usable RandR extension.
    if (!randr.usable) return -1;
    xcb_connection_t* c = m_connection.xcb();
    if (const auto error = x11::check(c, "RRSelectInput",
                                      xcb_randr_select_input_checked(c, m_connection.root(), randrChanges))) {
        // An error code of 0 is turned into -1, so a failure never returns the success value 0.
        return error->code == 0 ? -1 : error->code;
    }
    // Every notice counts as the end of a change; the service debounces them.
    const auto notice = [this, token](const xcb_generic_event_t&) {
        TopologyService::reconfigurationCallback(m_mainLoop, 0, 0, token);
    };
    // Registering the same token again appends two more subscriptions rather than replacing the
    // earlier ones.
    auto& subscriptions = m_reconfiguration[token];
    // RandR event codes are offsets from the extension's first event number.
    subscriptions.push_back(m_router.subscribe(randr.firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY, notice));
    subscriptions.push_back(m_router.subscribe(randr.firstEvent + XCB_RANDR_NOTIFY, notice));
    return 0;
}

void RandrNotifications::unregisterReconfigurationCallback(Token token) { m_reconfiguration.erase(token); }

void RandrNotifications::addObservers(Token token) {
    // If the root window's structure events cannot be selected, the failure is logged and no
    // observer is added.
    if (const auto error = m_connection.selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        ZRLog::logger("topology")->error("Cannot watch the screen size: {}", error->describe());
        return;
    }
    const xcb_window_t root = m_connection.root();
    // ConfigureNotify arrives for any window whose structure events are selected, so only the root
    // window's is passed on. Assigning replaces an earlier observer for the token.
    m_observers[token] = m_router.subscribe(XCB_CONFIGURE_NOTIFY, [root, token](const xcb_generic_event_t& event) {
        if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == root) {
            TopologyService::screenParametersChanged(token);
        }
    });
}

void RandrNotifications::removeObservers(Token token) { m_observers.erase(token); }

void RandrNotifications::desktopScaleChanged() {
    // Reports a change to every observer token, with no event from the server.
    for (const auto& [token, subscription] : m_observers) TopologyService::screenParametersChanged(token);
}

}  // namespace zoriva
