// What a stream's end means for the presenter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "zoriva/capture/CaptureError.hpp"
#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class CaptureStopReason : std::uint8_t {
    permissionDenied,
    displayUnavailable,
    stoppedBySystem,
    stoppedByUser,
    other,
};

template <>
struct RawValues<CaptureStopReason> {
    static constexpr std::array<std::string_view, 5> texts{
        "permissionDenied", "displayUnavailable", "stoppedBySystem", "stoppedByUser", "other"};
};

// The capture platform's stream error domain and the codes in it that carry
// a meaning; the backend supplies its own.
struct StreamErrorCodes {
    std::string domain{};
    std::int64_t userDeclined = 0;
    std::int64_t noDisplayList = 0;
    std::int64_t noCaptureSource = 0;
    std::int64_t userStopped = 0;
    std::int64_t systemStopped = 0;
};

// Any CaptureError is displayUnavailable; a platform error outside the
// stream domain, or with a code not listed, is other.
CaptureStopReason captureStopReason(const CaptureFailure& failure, const StreamErrorCodes& codes);

}  // namespace zoriva
