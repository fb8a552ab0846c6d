// The readability badge of a display in the picture: "0.82 readable", with a
// shape and a tone so that the warning does not rest on colour alone.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/RGBA.hpp"

namespace zoriva {

enum class ReadabilityShape : std::uint8_t { circle, diamond, square, ring };
enum class ReadabilityTone : std::uint8_t { good, warn, neutral };

struct ReadabilityPresentation {
    std::string value{};  // ZRFormat::pxPerPt of the tile's ratio
    std::string word{};   // "crisp", "readable", "headlines only", "shapes only", "context"
    ReadabilityShape shape = ReadabilityShape::circle;
    ReadabilityTone tone = ReadabilityTone::neutral;
    std::string text{};    // "0.82 readable"
    std::string spoken{};  // "readable, 0.82 pixels per point"

    // None unless the display is shared, not never-share, not blanked, neither
    // off nor held, not in panic, and has a ratio. A missing level is decided
    // on the unrounded ratio, so 0.749 reads "0.75 headlines only".
    static std::optional<ReadabilityPresentation> resolve(const DisplayTile& tile, AirState air);

    bool operator==(const ReadabilityPresentation&) const = default;
};

RGBA toneColor(ReadabilityTone tone);

std::ostream& operator<<(std::ostream& out, ReadabilityShape shape);
std::ostream& operator<<(std::ostream& out, ReadabilityTone tone);
std::ostream& operator<<(std::ostream& out, const ReadabilityPresentation& presentation);

}  // namespace zoriva
