// How the two outputs read, and how to share the Stage in a meeting app.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/foundation/RouteStatus.hpp"
#include "zoriva/foundation/SinkKind.hpp"
#include "zoriva/ui/MeetingApp.hpp"

namespace zoriva::RoutePresentation {

// "Stage window", "Virtual display".
std::string_view title(SinkKind kind);
// The name of the output's icon in the application's own icon set.
std::string_view symbol(SinkKind kind);
// "Shared as a window. Works everywhere.", "Shared as a screen. Sharpest."
std::string_view summary(SinkKind kind);

// "Unavailable", "Off", "Starting. Viewers see nothing yet.", "Running",
// or the route's own detail where it has one.
std::string status(const RouteStatus& route);

// The running route to share: the virtual display when it runs, else the
// first running route; none when no route runs.
std::optional<RouteStatus> preferred(const std::vector<RouteStatus>& routes);

// The app's button that starts a share: "Present", "Share Your Screen", "Share".
std::string_view shareCommand(MeetingApp app);

// The short instructions that share `kind` in `app`, in order.
std::vector<std::string_view> steps(MeetingApp app, SinkKind kind);

// One line telling the presenter what to do next in `app`.
std::string hint(const std::vector<RouteStatus>& routes, MeetingApp app);

}  // namespace zoriva::RoutePresentation
