/*
 * Describes what an X server can capture, then starts and updates capture streams. makeSession
 * opens a connection that closes when it returns, checks it and the needed extensions, and finds
 * the requested screen's root window. It then snapshots that root's RandR monitors by output id
 * and the process IDs of its top-level windows into an X11CaptureSession. The session checks each
 * request's display number against that snapshot and hands the work to X11CaptureStream, which
 * takes the display name rather than this connection. Launch watching goes to X11LaunchWatcher,
 * whose handle is returned.
 */
#include "zoriva/capture/X11CaptureBackend.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <map>

#include "X11CaptureExtensions.hpp"
#include "X11CaptureStream.hpp"
#include "X11LaunchWatcher.hpp"
#include "zoriva/x11/XReply.hpp"
#include "X11WindowOwners.hpp"
#include "zoriva/foundation/PixelRect.hpp"
#include "zoriva/capture/X11CaptureErrors.hpp"

namespace zoriva {

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// The monitors: each RandR output with a CRTC, by output id.
std::optional<std::map<std::uint32_t, PixelRect>> readMonitors(xcb_connection_t* connection, xcb_window_t root) {
    // Returns nullopt only when the screen resources cannot be read; outputs that fail later are
    // just skipped.
    const auto resources = x11::Owned<xcb_randr_get_screen_resources_current_reply_t>(xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
    if (!resources) return std::nullopt;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    std::vector<xcb_randr_get_output_info_cookie_t> cookies;
    for (int index = 0; index < count; ++index) {
        // Every output-info request goes out before any reply is read, saving a round trip per
        // output; each is asked against the resources' config timestamp.
        cookies.push_back(xcb_randr_get_output_info(connection, outputs[index], resources->config_timestamp));
    }
    std::map<std::uint32_t, PixelRect> monitors;
    for (int index = 0; index < count; ++index) {
        const auto output = x11::Owned<xcb_randr_get_output_info_reply_t>(xcb_randr_get_output_info_reply(connection, cookies[std::size_t(index)], nullptr));
        // Outputs not driven by a CRTC are skipped.
        if (!output || output->crtc == XCB_NONE) continue;
        const auto crtc = x11::Owned<xcb_randr_get_crtc_info_reply_t>(xcb_randr_get_crtc_info_reply(
            connection, xcb_randr_get_crtc_info(connection, output->crtc, resources->config_timestamp), nullptr));
        // A CRTC with no mode or a zero side yields no monitor.
        if (!crtc || crtc->mode == XCB_NONE || crtc->width == 0 || crtc->height == 0) continue;
        // Monitors are keyed by RandR output id, which requests carry as cgDisplayID.
        monitors[outputs[index]] = {crtc->x, crtc->y, crtc->width, crtc->height};
    }
    return monitors;
}

// The processes of the windows shown on the desk.
std::set<std::uint32_t> readProcesses(xcb_connection_t* connection, xcb_window_t root) {
    const auto tree = x11::Owned<xcb_query_tree_reply_t>(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    // If the tree cannot be read, the session reports no processes.
    if (!tree) return {};
    const std::span<const xcb_window_t> windows(xcb_query_tree_children(tree.get()),
                                                std::size_t(xcb_query_tree_children_length(tree.get())));
    std::set<std::uint32_t> processes;
    // Only the root's direct children are read; owners without a process ID add nothing.
    for (const WindowTree& tree : X11WindowOwners(connection).read(windows)) {
        for (const WindowOwner& owner : tree.owners) {
            if (owner.processID) processes.insert(*owner.processID);
        }
    }
    return processes;
}

// Holds a fixed snapshot of monitors and processes taken when the session was made, so a monitor
// that appears later is refused until a new session is made.
class X11CaptureSession final : public CaptureSession {
public:
    X11CaptureSession(std::optional<std::string> displayName, std::uint32_t ownProcessID,
                      std::map<std::uint32_t, PixelRect> monitors, std::set<std::uint32_t> processes)
        : m_displayName(std::move(displayName)),
          m_ownProcessID(ownProcessID),
          m_monitors(std::move(monitors)),
          m_processes(std::move(processes)) {}

    CaptureResult<std::shared_ptr<CaptureStream>> startStream(const CaptureRequest& request,
                                                              const std::set<std::string>& excludedBundleIDs,
                                                              std::shared_ptr<StreamReceiver> receiver) override {
        if (!m_monitors.contains(request.cgDisplayID)) {
            return CaptureFailure(CaptureError{captureError::DisplayNotFound{request.cgDisplayID}});
        }
        auto started =
            X11CaptureStream::start(m_displayName, request, excludedBundleIDs, std::move(receiver), m_ownProcessID);
        // A start failure is returned as it came.
        if (!started.ok()) return started.failure();
        return std::shared_ptr<CaptureStream>(started.value());
    }

    CaptureStatus updateFilter(CaptureStream& stream, const CaptureRequest& request,
                               const std::set<std::string>& excludedBundleIDs) override {
        if (!m_monitors.contains(request.cgDisplayID)) {
            return CaptureStatus(CaptureError{captureError::DisplayNotFound{request.cgDisplayID}});
        }
        // The cast requires the stream to have come from an X11 session's startStream.
        return static_cast<X11CaptureStream&>(stream).updateFilter(excludedBundleIDs, request.privateDisplays);
    }

    std::set<std::uint32_t> runningProcessIDs() const override { return m_processes; }

private:
    const std::optional<std::string> m_displayName;
    const std::uint32_t m_ownProcessID;
    const std::map<std::uint32_t, PixelRect> m_monitors;
    const std::set<std::uint32_t> m_processes;
};

}  // namespace

X11CaptureBackend::X11CaptureBackend(std::optional<std::string> displayName, std::uint32_t ownProcessID)
    : m_displayName(std::move(displayName)), m_ownProcessID(ownProcessID) {}

CaptureResult<std::shared_ptr<CaptureSession>> X11CaptureBackend::makeSession() {
    int screenNumber = 0;
    // A null name makes libxcb use the DISPLAY environment variable; screenNumber comes back from
    // the name.
    const Connection connection(xcb_connect(m_displayName ? m_displayName->c_str() : nullptr, &screenNumber),
                                &xcb_disconnect);
    // xcb_connect returns a connection object even on failure, so the error flag is checked and
    // the deleter still disconnects it.
    if (xcb_connection_has_error(connection.get())) {
        return CaptureFailure(X11CaptureErrors::error(X11CaptureErrors::noDisplayList, "Cannot reach the X server."));
    }
    // Only the first missing extension is named in the error.
    if (const auto missing = negotiateCaptureExtensions(connection.get()).missing(); !missing.empty()) {
        return CaptureFailure(
            X11CaptureErrors::error(X11CaptureErrors::captureUnsupported, "The X server lacks " + missing.front() + "."));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Steps to the screen the name chose; if the server has fewer screens, rem reaches zero.
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        return CaptureFailure(X11CaptureErrors::error(X11CaptureErrors::noDisplayList, "The X display has no such screen."));
    }
    const xcb_window_t root = screens.data->root;
    auto monitors = readMonitors(connection.get(), root);
    if (!monitors) {
        return CaptureFailure(X11CaptureErrors::error(X11CaptureErrors::noDisplayList, "RandR did not list the monitors."));
    }
    return std::shared_ptr<CaptureSession>(std::make_shared<X11CaptureSession>(
        m_displayName, m_ownProcessID, std::move(*monitors), readProcesses(connection.get(), root)));
}

std::shared_ptr<void> X11CaptureBackend::observeApplicationLaunches(LaunchHandler handler) {
    return X11LaunchWatcher::start(m_displayName, std::move(handler));
}

}  // namespace zoriva
