/*
 * Describes output routes to the user: titles, symbol names, summaries, status lines, and the
 * picker steps for each meeting app. preferred chooses which running route to point the user at,
 * favouring the virtual display. hint builds its one-line instruction from that choice, while
 * steps depends only on the app and the sink kind passed in.
 */
#include "zoriva/ui/RoutePresentation.hpp"

#include <algorithm>

namespace zoriva::RoutePresentation {

namespace {

constexpr std::string_view clickShareButton = "Click the Share button";
constexpr std::string_view clickShareYourScreen = "Click Share Your Screen";
constexpr std::string_view openApplications = "Open Applications";
constexpr std::string_view pickEntireScreen = "Pick Entire screen";
constexpr std::string_view selectWindow = "Select the window named Zoriva";
constexpr std::string_view selectScreen = "Select the screen Zoriva added";
constexpr std::string_view clickWindow = "Click the window named Zoriva";
constexpr std::string_view clickScreen = "Click the screen Zoriva added";

// What the presenter looks for in the app's picker.
std::string_view pickerTarget(SinkKind kind) {
    return kind == SinkKind::virtualDisplay ? "the screen Zoriva added" : "the window named Zoriva";
}

}  // namespace

std::string_view title(SinkKind kind) {
    return kind == SinkKind::virtualDisplay ? "Virtual display" : "Stage window";
}

std::string_view symbol(SinkKind kind) {
    return kind == SinkKind::virtualDisplay ? "zoriva-virtual-display" : "zoriva-stage-window";
}

std::string_view summary(SinkKind kind) {
    return kind == SinkKind::virtualDisplay ? "Shared as a screen. Sharpest."
                                            : "Shared as a window. Works everywhere.";
}

// Checks run in order: an unavailable route shows its detail or Unavailable, a stopped one shows
// Off, a starting one warns that viewers see nothing, and any other shows its detail or Running.
std::string status(const RouteStatus& route) {
    if (!route.isAvailable) return route.detail.value_or("Unavailable");
    if (!route.isRunning) return "Off";
    if (route.isStarting) return "Starting. Viewers see nothing yet.";
    return route.detail.value_or("Running");
}

// Considers only routes that are available and running; the first virtual display returns at once,
// otherwise the first such route in list order. Example: [stage window, virtual display] both
// running gives the virtual display; a stopped virtual display plus a running stage window gives
// the stage window.
std::optional<RouteStatus> preferred(const std::vector<RouteStatus>& routes) {
    std::optional<RouteStatus> chosen;
    for (const RouteStatus& route : routes) {
        if (!route.isAvailable || !route.isRunning) continue;
        if (route.kind == SinkKind::virtualDisplay) return route;
        if (!chosen) chosen = route;
    }
    return chosen;
}

std::string_view shareCommand(MeetingApp app) {
    switch (app) {
        case MeetingApp::meet: return "Present";
        case MeetingApp::discord: return "Share Your Screen";
        case MeetingApp::faceTime: return "Share";
    }
    return "Share";
}

// Screen routes point at the added screen and window routes at the Zoriva window; Meet's screen
// path adds an Entire screen pick and Discord's window path adds an Applications step.
std::vector<std::string_view> steps(MeetingApp app, SinkKind kind) {
    const bool isScreen = kind == SinkKind::virtualDisplay;
    switch (app) {
        case MeetingApp::meet:
            if (isScreen) return {clickShareButton, pickEntireScreen, selectScreen};
            return {clickShareButton, selectWindow};
        case MeetingApp::discord:
            if (isScreen) return {clickShareYourScreen, clickScreen};
            return {clickShareYourScreen, openApplications, clickWindow};
        case MeetingApp::faceTime:
            return {clickShareButton, isScreen ? clickScreen : clickWindow};
    }
    return {};
}

// Example: Meet with a running virtual display gives "In Meet, click Present and pick the screen
// Zoriva added."
std::string hint(const std::vector<RouteStatus>& routes, MeetingApp app) {
    const auto route = preferred(routes);
    if (!route) return "No output is running. Turn one on to share.";
    return "In " + std::string(zoriva::title(app)) + ", click " + std::string(shareCommand(app)) +
           " and pick " + std::string(pickerTarget(route->kind)) + ".";
}

}  // namespace zoriva::RoutePresentation
