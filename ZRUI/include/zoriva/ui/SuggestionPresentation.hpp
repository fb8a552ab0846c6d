// The Stage's advice as a sentence with one button that acts on it.
#pragma once

#include <ostream>
#include <string>

#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/foundation/StageSuggestion.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

struct SuggestionPresentation {
    std::string message{};
    std::string actionTitle{};
    UserIntent intent{};

    // A display named by the suggestion that no longer has a tile reads "?".
    static SuggestionPresentation resolve(const StageSuggestion& suggestion,
                                          const StageSnapshot& snapshot);

    bool operator==(const SuggestionPresentation&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SuggestionPresentation& presentation);

}  // namespace zoriva
