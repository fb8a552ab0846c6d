// The roll-back guard of every mutating core call: a call that fails part-way
// leaves no trace and answers with a neutral result.
#pragma once

#include <optional>
#include <utility>

namespace zoriva::core {

// Runs `body` on `state`; if it throws, puts `state` back as it was before
// and returns `neutral()` instead. Never throws.
template <typename State, typename Body, typename Neutral>
auto all_or_nothing(State& state, Body&& body, Neutral&& neutral) noexcept -> decltype(neutral()) {
    std::optional<State> backup;
    try {
        backup.emplace(state);
        return body();
    } catch (...) {
        if (backup) {
            state = std::move(*backup);
        }
        return neutral();
    }
}

}  // namespace zoriva::core
