/*
 * Converts UserIntent values to text tokens and back. An intent without fields becomes its bare
 * name; any other becomes its name followed by colon-separated values. string visits the variant
 * and joins the values with token. intent splits at the first colon, then either matches a
 * field-less intent by name or hands the remainder to the reader registered under that name.
 * Readers return nullopt for a malformed value instead of throwing, and the writers produce the
 * formats the readers accept, such as a canvas written as name:1920x1080.
 */
#include "zoriva/control/IntentToken.hpp"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::IntentToken {

namespace {

// Spells booleans the way boolean() reads them back.
std::string text(bool value) { return value ? "true" : "false"; }

// The shortest decimal form that reads back as the same number.
std::string text(double value) {
    // 64 bytes exceed the longest shortest form of any double, so to_chars always has room. 0.1 is
    // written as "0.1" and 2.0 as "2".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

template <typename... Values>
std::string token(std::string_view name, const Values&... values) {
    std::string result(name);
    ((result += ":", result += values), ...);
    return result;
}

std::optional<bool> boolean(std::string_view value) {
    // Only the exact lower-case words count.
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

// A non-empty decimal integer with an optional sign.
std::optional<std::int64_t> integer(std::string_view value) {
    // One sign only: "+-5" is not a number.
    if (value.starts_with('+') && !value.substr(1).starts_with('-')) value.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // std::from_chars does not accept '+', hence the strip above. The emptiness test runs after
    // the strip, so "+" alone is rejected, and values outside the int64 range fail with an error.
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

std::optional<double> finiteNumber(std::string_view value) {
    // Uses the same full-match rule as integer, but without '+' handling. from_chars can read
    // "inf" and "nan", which isfinite then rejects.
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Splits at the first colon; none without one.
std::optional<std::pair<std::string_view, std::string_view>> splitOnce(std::string_view text) {
    // Only the first colon splits, so "a:b:c" gives ("a", "b:c") and values may themselves contain
    // colons.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return std::pair(text.substr(0, colon), text.substr(colon + 1));
}

template <typename Intent>
std::optional<UserIntent> withInteger(std::string_view rest) {
    const auto number = integer(rest);
    if (!number) return std::nullopt;
    return Intent{*number};
}

template <typename Intent>
std::optional<UserIntent> withBoolean(std::string_view rest) {
    const auto value = boolean(rest);
    if (!value) return std::nullopt;
    return Intent{*value};
}

// "b:identity" for the intents that set a flag on one display.
template <typename Intent>
std::optional<UserIntent> withDisplayFlag(std::string_view rest) {
    // The display ID is everything after the flag, colons included, so "true:x:y" gives true with
    // display "x:y".
    const auto parts = splitOnce(rest);
    if (!parts) return std::nullopt;
    const auto value = boolean(parts->first);
    if (!value) return std::nullopt;
    return Intent{DisplayID(std::string(parts->second)), *value};
}

template <RawRepresentable E, typename Intent>
std::optional<UserIntent> withRawValue(std::string_view rest) {
    // fromRawValue maps the text to a value of E; any text it does not map is rejected.
    const auto value = fromRawValue<E>(rest);
    if (!value) return std::nullopt;
    return Intent{*value};
}

// "zoom:2.5" gives Zoom with factor 2.5. A colon after any prefix other than zoom is rejected, and
// so is a non-finite factor. The keywords without a colon are off, auto and window.
std::optional<UserIntent> lens(std::string_view rest) {
    if (const auto parts = splitOnce(rest)) {
        if (parts->first != "zoom") return std::nullopt;
        const auto factor = finiteNumber(parts->second);
        if (!factor) return std::nullopt;
        return intent::SetLens{lens::Zoom{*factor}};
    }
    if (rest == "off") return intent::SetLens{lens::Off{}};
    if (rest == "auto") return intent::SetLens{lens::Auto{}};
    if (rest == "window") return intent::SetLens{lens::Window{}};
    return std::nullopt;
}

std::optional<UserIntent> canvas(std::string_view rest) {
    // Exactly one 'x' is required: "1920x1080" gives 1920 by 1080, while "1x2x3" and "1920" are
    // rejected.
    const std::size_t x = rest.find('x');
    if (x == std::string_view::npos || rest.find('x', x + 1) != std::string_view::npos) return std::nullopt;
    const auto width = integer(rest.substr(0, x));
    const auto height = integer(rest.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return intent::SetCanvas{{*width, *height}};
}

std::optional<UserIntent> route(std::string_view rest) {
    const auto parts = splitOnce(rest);
    // Needs a SinkKind raw value followed by a boolean, in that order.
    if (!parts) return std::nullopt;
    const auto kind = fromRawValue<SinkKind>(parts->first);
    const auto enabled = boolean(parts->second);
    if (!kind || !enabled) return std::nullopt;
    return intent::SetRoute{*kind, *enabled};
}

using Reader = std::function<std::optional<UserIntent>(std::string_view)>;

const std::map<std::string_view, Reader>& readers() {
    // Built once, on first use. The keys are the intents' own names, so the prefix before the
    // first colon selects the reader. Every intent that string writes with values has an entry
    // here.
    static const std::map<std::string_view, Reader> table{
        {intent::Spotlight::name, [](std::string_view rest) -> std::optional<UserIntent> {
             // Any remainder, even an empty one, is taken as the display ID.
             return intent::Spotlight{DisplayID(std::string(rest))};
         }},
        {intent::SpotlightNumber::name, withInteger<intent::SpotlightNumber>},
        {intent::SetSpotlightLocked::name, withBoolean<intent::SetSpotlightLocked>},
        {intent::AdjustSpotlightSize::name, withInteger<intent::AdjustSpotlightSize>},
        {intent::SetShared::name, withDisplayFlag<intent::SetShared>},
        {intent::ToggleSharedNumber::name, withInteger<intent::ToggleSharedNumber>},
        {intent::SetLayout::name, withRawValue<LayoutKind, intent::SetLayout>},
        {intent::SetLens::name, lens},
        {intent::SetFollow::name, withRawValue<FollowKind, intent::SetFollow>},
        {intent::SetDeskLift::name, withBoolean<intent::SetDeskLift>},
        {intent::SetBlank::name, withDisplayFlag<intent::SetBlank>},
        {intent::SetNeverShare::name, withDisplayFlag<intent::SetNeverShare>},
        {intent::SetHold::name, withBoolean<intent::SetHold>},
        {intent::RecallScene::name, withInteger<intent::RecallScene>},
        {intent::SaveScene::name, withInteger<intent::SaveScene>},
        {intent::SetCanvas::name, canvas},
        {intent::SetRoute::name, route},
    };
    return table;
}

// The intents without values, by name.
template <std::size_t... Index>
std::optional<UserIntent> plain(std::string_view text, std::index_sequence<Index...>) {
    std::optional<UserIntent> found;
    // Each alternative of UserIntent is default-constructed and offered to match. Only field-less
    // types can match, and the first whose name equals the text is kept. This requires every
    // alternative to be default-constructible.
    const auto match = [&]<typename Intent>(const Intent& candidate) {
        if constexpr (std::is_empty_v<Intent>) {
            if (!found && Intent::name == text) found = candidate;
        }
    };
    (match(std::variant_alternative_t<Index, UserIntent>{}), ...);
    return found;
}

// Writes the same forms that lens() reads back.
std::string lensText(const LensSetting& setting) {
    return std::visit(Overloaded{[](lens::Off) -> std::string { return "off"; },
                                 [](lens::Auto) -> std::string { return "auto"; },
                                 [](lens::Window) -> std::string { return "window"; },
                                 [](lens::Zoom zoom) { return "zoom:" + text(zoom.factor); }},
                      setting);
}

}  // namespace

std::string string(const UserIntent& intent) {
    using std::to_string;
    // Each intent with values is written as its name followed by its values, joined by colons. Any
    // other alternative falls through to the generic lambda, which writes the bare name. The typed
    // overloads win over the generic one for their own types, because on an equal match a
    // non-template beats a template.
    return std::visit(
        Overloaded{
            [](const intent::Spotlight& i) { return token(i.name, i.display.raw); },
            [](const intent::SpotlightNumber& i) { return token(i.name, to_string(i.number)); },
            [](const intent::SetSpotlightLocked& i) { return token(i.name, text(i.locked)); },
            [](const intent::AdjustSpotlightSize& i) { return token(i.name, to_string(i.delta)); },
            [](const intent::SetShared& i) { return token(i.name, text(i.shared), i.display.raw); },
            [](const intent::ToggleSharedNumber& i) { return token(i.name, to_string(i.number)); },
            [](const intent::SetLayout& i) { return token(i.name, std::string(rawValue(i.layout))); },
            [](const intent::SetLens& i) { return token(i.name, lensText(i.lens)); },
            [](const intent::SetFollow& i) { return token(i.name, std::string(rawValue(i.follow))); },
            [](const intent::SetDeskLift& i) { return token(i.name, text(i.enabled)); },
            [](const intent::SetBlank& i) { return token(i.name, text(i.blank), i.display.raw); },
            [](const intent::SetNeverShare& i) { return token(i.name, text(i.neverShare), i.display.raw); },
            [](const intent::SetHold& i) { return token(i.name, text(i.hold)); },
            [](const intent::RecallScene& i) { return token(i.name, to_string(i.slot)); },
            [](const intent::SaveScene& i) { return token(i.name, to_string(i.slot)); },
            [](const intent::SetCanvas& i) {
                // The canvas size is a single field, "WxH", matching what canvas() parses.
                return token(i.name, to_string(i.size.width) + "x" + to_string(i.size.height));
            },
            [](const intent::SetRoute& i) { return token(i.name, std::string(rawValue(i.kind)), text(i.enabled)); },
            [](const auto& plainIntent) { return std::string(plainIntent.name); }},
        intent);
}

std::optional<UserIntent> intent(std::string_view text) {
    // Without a colon, only a field-less intent can match. With a colon, the prefix must name a
    // reader, so a field-less intent followed by ":..." is rejected.
    const auto parts = splitOnce(text);
    if (!parts) return plain(text, std::make_index_sequence<std::variant_size_v<UserIntent>>{});
    const auto reader = readers().find(parts->first);
    if (reader == readers().end()) return std::nullopt;
    return reader->second(parts->second);
}

}  // namespace zoriva::IntentToken
