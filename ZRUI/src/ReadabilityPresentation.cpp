/*
 * Turns a display tile's pixels-per-point ratio into a readability badge made of a number, a word,
 * a shape, a tone and a spoken sentence. resolve returns nothing unless the tile is shared,
 * visible and has a ratio. Context tiles get a fixed neutral look; other tiles use their stored
 * level, or one computed from the ratio. toneColor maps the tone to a palette colour, and the
 * stream operators print the badge.
 */
#include "zoriva/ui/ReadabilityPresentation.hpp"

#include <array>
#include <string_view>

#include "zoriva/foundation/ReadabilityLevel.hpp"
#include "zoriva/ui/ZRFormat.hpp"
#include "zoriva/ui/ZRTone.hpp"

namespace zoriva {

namespace {

struct Look {
    std::string_view word;
    ReadabilityShape shape;
    ReadabilityTone tone;
};

// Crisp and readable share the good circle; the two lower levels both warn, so only their shapes
// tell them apart.
Look look(ReadabilityLevel level) {
    switch (level) {
        case ReadabilityLevel::crisp:
            return {"crisp", ReadabilityShape::circle, ReadabilityTone::good};
        case ReadabilityLevel::readable:
            return {"readable", ReadabilityShape::circle, ReadabilityTone::good};
        case ReadabilityLevel::headlinesOnly:
            return {"headlines only", ReadabilityShape::diamond, ReadabilityTone::warn};
        case ReadabilityLevel::shapeOnly:
            return {"shapes only", ReadabilityShape::square, ReadabilityTone::warn};
    }
    return {"shapes only", ReadabilityShape::square, ReadabilityTone::warn};
}

// False during panic, or when the tile is off, held, blanked, marked never-share, not shared or
// has no ratio; resolve dereferences pxPerPt only after this check passes.
bool isReadablePart(const DisplayTile& tile, AirState air) {
    return tile.isShared && !tile.isNeverShare && !tile.isBlanked && tile.role != TileRole::off &&
           tile.role != TileRole::held && air != AirState::panic && tile.pxPerPt.has_value();
}

}  // namespace

std::optional<ReadabilityPresentation> ReadabilityPresentation::resolve(const DisplayTile& tile,
                                                                        AirState air) {
    if (!isReadablePart(tile, air)) return std::nullopt;
    const Look chosen = tile.role == TileRole::context
                            ? Look{"context", ReadabilityShape::ring, ReadabilityTone::neutral}
                            : look(tile.readability.value_or(readabilityLevel(*tile.pxPerPt)));
    ReadabilityPresentation presentation;
    presentation.value = ZRFormat::pxPerPt(*tile.pxPerPt);
    presentation.word = chosen.word;
    presentation.shape = chosen.shape;
    presentation.tone = chosen.tone;
    // Example: if the value formats as "1.2" and the word is "readable", text is "1.2 readable"
    // and spoken is "readable, 1.2 pixels per point".
    presentation.text = presentation.value + " " + presentation.word;
    presentation.spoken = presentation.word + ", " + presentation.value + " pixels per point";
    return presentation;
}

RGBA toneColor(ReadabilityTone tone) {
    switch (tone) {
        case ReadabilityTone::good: return ZRTone::statusGood;
        case ReadabilityTone::warn: return ZRTone::statusWarn;
        case ReadabilityTone::neutral: return ZRTone::inkMuted;
    }
    return ZRTone::inkMuted;
}

std::ostream& operator<<(std::ostream& out, ReadabilityShape shape) {
    // Names are indexed by the enum's value, so their order has to match the enum's order.
    constexpr std::array<std::string_view, 4> names{"circle", "diamond", "square", "ring"};
    return out << names[static_cast<std::size_t>(shape)];
}

std::ostream& operator<<(std::ostream& out, ReadabilityTone tone) {
    constexpr std::array<std::string_view, 3> names{"good", "warn", "neutral"};
    return out << names[static_cast<std::size_t>(tone)];
}

std::ostream& operator<<(std::ostream& out, const ReadabilityPresentation& presentation) {
    return out << "ReadabilityPresentation(\"" << presentation.text << "\", " << presentation.shape
               << ", " << presentation.tone << ", spoken \"" << presentation.spoken << "\")";
}

}  // namespace zoriva
