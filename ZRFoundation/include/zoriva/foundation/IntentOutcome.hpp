// What became of an intent handed to the Stage: applied, or refused with the
// reason in the presenter's words ("the Stage is in Panic; restore it first").
// An intent that did nothing it was asked to, such as a goLive that left the
// Stage on the slate, is refused.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace zoriva {

struct IntentOutcome {
    std::optional<std::string> refusal{};  // none when applied

    bool isApplied() const { return !refusal; }
    bool operator==(const IntentOutcome&) const = default;
};

// Called once with the outcome, on the main thread.
using IntentAnswer = std::function<void(const IntentOutcome&)>;

inline std::ostream& operator<<(std::ostream& out, const IntentOutcome& outcome) {
    return out << (outcome.refusal ? "refused (" + *outcome.refusal + ")" : std::string("applied"));
}

}  // namespace zoriva
