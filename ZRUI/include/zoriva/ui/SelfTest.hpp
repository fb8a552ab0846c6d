// The live checks at the end of onboarding, read from what the application
// is doing right now.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "zoriva/foundation/PermissionState.hpp"
#include "zoriva/foundation/RouteStatus.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/MeetingApp.hpp"
#include "zoriva/ui/OnboardingStep.hpp"

namespace zoriva {

struct SelfTestCheck {
    enum class State : std::uint8_t { passed, failed, waiting };

    // A button that helps: it sends an intent or goes to an onboarding step.
    struct Recovery {
        std::string title{};
        std::variant<UserIntent, OnboardingStep> target{};
        bool operator==(const Recovery&) const = default;
    };

    std::string id{};
    std::string title{};
    std::string detail{};
    State state = State::waiting;
    std::optional<Recovery> recovery{};

    bool operator==(const SelfTestCheck&) const = default;
};

std::ostream& operator<<(std::ostream& out, SelfTestCheck::State state);
std::ostream& operator<<(std::ostream& out, const SelfTestCheck::Recovery& recovery);
std::ostream& operator<<(std::ostream& out, const SelfTestCheck& check);

namespace SelfTest {

// Five checks, in order: "permission", "displays", "readable", "output", "share".
std::vector<SelfTestCheck> checks(const StageSnapshot& snapshot, PermissionState permission,
                                  const std::vector<RouteStatus>& routes, MeetingApp app);

// The onboarding step that deals with the first failed check; none when nothing failed.
std::optional<OnboardingStep> stepToRevisit(const std::vector<SelfTestCheck>& checks);

}  // namespace SelfTest

}  // namespace zoriva
