/*
 * Builds the five onboarding self-test checks from the stage snapshot, the permission, the routes
 * and the meeting app. Each check has an id, a title, a detail, a passed, failed or waiting state
 * and an optional recovery. checks returns them in a fixed order, and stepToRevisit sends the user
 * to the onboarding step of the first failed check, found by its id. A recovery targets either an
 * intent to send or a step to revisit.
 */
#include "zoriva/ui/SelfTest.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/foundation/ReadabilityLevel.hpp"
#include "zoriva/ui/RoutePresentation.hpp"
#include "zoriva/ui/ZRFormat.hpp"

namespace zoriva {

namespace {

using State = SelfTestCheck::State;

// Denied gets a recovery that opens settings; unknown, and any unlisted value, falls through to a
// waiting check whose recovery requests permission.
SelfTestCheck permissionCheck(PermissionState permission) {
    switch (permission) {
        case PermissionState::granted:
            return {"permission", "Screen Recording allowed", "Zoriva can capture the displays you choose",
                    State::passed, std::nullopt};
        case PermissionState::denied:
            return {"permission", "Screen Recording is not allowed", "Screen capture needs an X11 session",
                    State::failed,
                    SelfTestCheck::Recovery{"Open Settings…", intent::OpenScreenRecordingSettings{}}};
        case PermissionState::unknown:
            break;
    }
    return {"permission", "Screen capture has not been checked yet", "", State::waiting,
            SelfTestCheck::Recovery{"Allow", intent::RequestScreenRecordingPermission{}}};
}

SelfTestCheck displaysCheck(const StageSnapshot& snapshot) {
    // Counts shared tiles that are not marked never-share, the same rule the menu bar icon uses.
    const auto shared = std::count_if(snapshot.tiles.begin(), snapshot.tiles.end(), [](const DisplayTile& tile) {
        return tile.isShared && !tile.isNeverShare;
    });
    if (shared == 0) {
        return {"displays", "No display is in the share", "Add at least one display", State::failed,
                std::nullopt};
    }
    // Passes with any shared display; the spotlight only changes the detail text.
    const auto spotlit = snapshot.spotlightTile();
    return {"displays", ZRFormat::displayCount(shared) + " in the share",
            spotlit ? "Display " + std::to_string(spotlit->number) + " is the spotlight" : "No spotlight yet",
            State::passed, std::nullopt};
}

// The suggestion depends on the current setup: from Desk it offers Spotlight, even if a lens is
// on; otherwise an active lens offers Solo, and with no lens it offers Lens in Auto mode.
SelfTestCheck::Recovery readabilityRecovery(const StageSnapshot& snapshot) {
    if (snapshot.layout == LayoutKind::desk) return {"Use Spotlight", intent::SetLayout{LayoutKind::spotlight}};
    if (!std::holds_alternative<lens::Off>(snapshot.lens)) return {"Use Solo", intent::SetLayout{LayoutKind::solo}};
    return {"Turn on Lens", intent::SetLens{lens::Auto{}}};
}

SelfTestCheck readableCheck(const StageSnapshot& snapshot) {
    // Canvas height as a label, e.g. 1080 gives "1080p".
    const std::string height = std::to_string(snapshot.canvas.height) + "p";
    const auto spotlit = snapshot.spotlightTile();
    // A spotlit display with no ratio is not in the picture yet either.
    if (!spotlit || !spotlit->pxPerPt) {
        return {"readable", "Readability at " + height, "Nothing is in the picture yet", State::waiting,
                std::nullopt};
    }
    const std::string detail = "Display " + std::to_string(spotlit->number) +
                               (snapshot.isLensActive ? " with Lens" : "") + ": " +
                               ZRFormat::pxPerPt(*spotlit->pxPerPt) + " px per pt";
    // A stored level takes precedence over one computed from the ratio; only crisp and readable
    // pass, and the two lower levels fail and carry a recovery.
    const ReadabilityLevel level = spotlit->readability.value_or(readabilityLevel(*spotlit->pxPerPt));
    if (level == ReadabilityLevel::crisp || level == ReadabilityLevel::readable) {
        return {"readable", "Readable at " + height, detail, State::passed, std::nullopt};
    }
    // The 0.75 in the text is fixed wording; failure here comes from the level, not from comparing
    // the ratio with that number.
    return {"readable", "Text will be hard to read at " + height, detail + ", under the 0.75 reading floor",
            State::failed, readabilityRecovery(snapshot)};
}

// Each byte goes through unsigned char, because std::tolower on a negative char value is
// undefined.
std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The route to start when none runs: the virtual display when it is available, else the first available.
std::optional<RouteStatus> routeToStart(const std::vector<RouteStatus>& routes) {
    std::optional<RouteStatus> chosen;
    for (const RouteStatus& route : routes) {
        // Unlike RoutePresentation::preferred, running state is ignored here, so a route to start
        // is found even when none runs.
        if (!route.isAvailable) continue;
        if (route.kind == SinkKind::virtualDisplay) return route;
        if (!chosen) chosen = route;
    }
    return chosen;
}

// Three outcomes: no available route fails without a recovery; an available route with none
// running fails and names the one to start, e.g. "Start virtual display"; otherwise it passes with
// the running route's title and summary.
SelfTestCheck outputCheck(const std::vector<RouteStatus>& routes) {
    const auto toStart = routeToStart(routes);
    if (!toStart) {
        return {"output", "No route is available on this computer", "", State::failed, std::nullopt};
    }
    const auto running = RoutePresentation::preferred(routes);
    if (!running) {
        return {"output", "No output is running", "Start " + lowercased(RoutePresentation::title(toStart->kind)),
                State::failed, std::nullopt};
    }
    return {"output", std::string(RoutePresentation::title(running->kind)) + " is running",
            std::string(RoutePresentation::summary(running->kind)), State::passed, std::nullopt};
}

SelfTestCheck shareCheck(const std::vector<RouteStatus>& routes, MeetingApp app) {
    // This check waits in both branches and never passes or fails, so it never makes stepToRevisit
    // return a step.
    if (!RoutePresentation::preferred(routes)) {
        return {"share", "Meeting apps have nothing to share yet", "", State::waiting, std::nullopt};
    }
    return {"share", "Share Zoriva in " + std::string(title(app)), "Viewers see a neutral slate until you go live",
            State::waiting, std::nullopt};
}

// Matches on id strings, so these must equal the ids set by the check builders above; output,
// share and any other id map to the route step.
OnboardingStep stepOf(const SelfTestCheck& check) {
    if (check.id == "permission") return OnboardingStep::permission;
    if (check.id == "displays" || check.id == "readable") return OnboardingStep::desk;
    return OnboardingStep::route;
}

}  // namespace

namespace SelfTest {

std::vector<SelfTestCheck> checks(const StageSnapshot& snapshot, PermissionState permission,
                                  const std::vector<RouteStatus>& routes, MeetingApp app) {
    // The order matters: stepToRevisit takes the first failure, so a permission failure outranks a
    // display failure.
    return {permissionCheck(permission), displaysCheck(snapshot), readableCheck(snapshot), outputCheck(routes),
            shareCheck(routes, app)};
}

std::optional<OnboardingStep> stepToRevisit(const std::vector<SelfTestCheck>& checks) {
    // Waiting checks do not count as failures; e.g. unknown permission with no shared display
    // returns the desk step.
    const auto failed = std::find_if(checks.begin(), checks.end(),
                                     [](const SelfTestCheck& check) { return check.state == State::failed; });
    if (failed == checks.end()) return std::nullopt;
    return stepOf(*failed);
}

}  // namespace SelfTest

std::ostream& operator<<(std::ostream& out, SelfTestCheck::State state) {
    // Names are indexed by State's value, so their order has to match the enum's order.
    constexpr std::array<std::string_view, 3> names{"passed", "failed", "waiting"};
    return out << names[static_cast<std::size_t>(state)];
}

std::ostream& operator<<(std::ostream& out, const SelfTestCheck& check) {
    out << "SelfTestCheck(" << check.id << " " << check.state << ", \"" << check.title << "\", \""
        << check.detail << "\"";
    if (check.recovery) out << ", " << *check.recovery;
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const SelfTestCheck::Recovery& recovery) {
    out << "recovery \"" << recovery.title << "\" -> ";
    // A recovery target is either an intent or an onboarding step, and each prints through its own
    // operator.
    std::visit(Overloaded{[&](const UserIntent& intent) { out << intent; },
                          [&](OnboardingStep step) { out << step; }},
               recovery.target);
    return out;
}

}  // namespace zoriva
