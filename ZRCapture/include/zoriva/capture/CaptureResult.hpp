// The outcome of a backend operation: a value, or the failure that stopped it.
#pragma once

#include <concepts>
#include <utility>
#include <variant>

#include "zoriva/capture/CaptureError.hpp"

namespace zoriva {

template <typename T>
class [[nodiscard]] CaptureResult {
public:
    CaptureResult() requires std::default_initializable<T> = default;
    CaptureResult(T value) : m_outcome(std::move(value)) {}
    CaptureResult(CaptureFailure failure) : m_outcome(std::move(failure)) {}

    bool ok() const { return m_outcome.index() == 0; }
    // Only when ok().
    T& value() { return std::get<T>(m_outcome); }
    const T& value() const { return std::get<T>(m_outcome); }
    // Only when not ok().
    const CaptureFailure& failure() const { return std::get<CaptureFailure>(m_outcome); }

private:
    std::variant<T, CaptureFailure> m_outcome{};
};

// A default-constructed status is a success.
using CaptureStatus = CaptureResult<std::monostate>;

}  // namespace zoriva
