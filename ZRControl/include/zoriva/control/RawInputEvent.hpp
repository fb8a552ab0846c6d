// XInput 2 raw events reduced to what the activity monitor needs. The reader
// thread copies each event's fields out of the X event and decodes them here;
// the event's length comes from the X server and is checked before any
// valuator is read.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

namespace zoriva {

enum class RawInput : std::uint8_t { motion, buttonPress, buttonRelease, scroll, keyPress };

std::ostream& operator<<(std::ostream& out, RawInput input);

// The XInput 2 raw event types.
namespace xi {
inline constexpr std::uint16_t rawKeyPress = 13;
inline constexpr std::uint16_t rawKeyRelease = 14;
inline constexpr std::uint16_t rawButtonPress = 15;
inline constexpr std::uint16_t rawButtonRelease = 16;
inline constexpr std::uint16_t rawMotion = 17;
}  // namespace xi

struct RawEventFields {
    std::uint16_t eventType = 0;
    std::uint32_t detail = 0;           // the button or the key code
    std::uint16_t valuatorsLength = 0;  // words of the valuator mask
    // The words after the fixed part: the valuator mask, then one 32.32
    // fixed-point value per valuator set in it, then as many raw values.
    std::span<const std::uint32_t> tail{};
};

// False when the valuator mask and the values it announces do not fit in the tail.
bool isWellFormed(const RawEventFields& event);

// What the event means for activity, none when nothing: a release of a key or
// of a wheel button, motion of no axis. Buttons 4 to 7 are the legacy wheel;
// motion on one of the device's `scrollValuators` is a scroll, motion on
// valuators 0 or 1 (x and y) a pointer move.
std::optional<RawInput> decodeRawEvent(const RawEventFields& event,
                                       const std::vector<std::uint16_t>& scrollValuators);

}  // namespace zoriva
