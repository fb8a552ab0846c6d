/*
 * Turns the JSON configuration text into one of three outcomes: a probe request, a failure
 * carrying exit code 2, or host settings. The settings hold the display request, an optional
 * arrangement and the parent process id. Reading is lenient: missing, mistyped or out-of-range
 * fields become 0 or are skipped, and settingsFailure later decides whether the request is usable.
 * Stream operators print each outcome for tests and logs.
 */
#include "zoriva/host/HostConfiguration.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::host {

namespace {

using nlohmann::json;

// The exit code that both configuration failures report.
constexpr int configurationCode = 2;

// A JSON number truncated towards zero; 0 for anything else or out of range.
template <typename T>
T integer(const json& value) {
    // Each JSON number kind is converted separately, so an unsigned 64-bit value is never misread
    // through a signed or double path.
    if (!value.is_number()) return 0;
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(std::numeric_limits<T>::max()) ? T(number) : 0;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= std::int64_t(std::numeric_limits<T>::min()) &&
                       number <= std::int64_t(std::numeric_limits<T>::max())
                   ? T(number)
                   : 0;
    }
    // Fractions are cut towards zero before the range check: -2.7 becomes -2, and 1e20 for a
    // 32-bit type becomes 0.
    const double number = std::trunc(value.get<double>());
    return number >= double(std::numeric_limits<T>::min()) &&
                   number <= double(std::numeric_limits<T>::max())
               ? T(number)
               : 0;
}

// A missing key reads as 0, the same as a wrong type or an overflow.
template <typename T>
T integerAt(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? 0 : integer<T>(*found);
}

// Doubles are taken as they are, with no truncation. A missing or non-numeric value gives 0, which
// fails the refresh check in settingsFailure.
double numberAt(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

// A pin must be exactly three numbers, [display, x, y]. A non-numeric part drops that one pin,
// while an out-of-range part still becomes 0.
std::optional<HostPin> pin(const json& element) {
    if (!element.is_array() || element.size() != 3) return std::nullopt;
    for (const json& part : element) {
        if (!part.is_number()) return std::nullopt;
    }
    return HostPin{integer<std::uint32_t>(element[0]), integer<std::int32_t>(element[1]),
                   integer<std::int32_t>(element[2])};
}

std::optional<HostArrangement> arrangement(const json& object) {
    const auto found = object.find("arrangement");
    if (found == object.end() || !found->is_object()) return std::nullopt;
    const json& value = *found;
    // The arrangement is kept only when both x and y are numbers; otherwise the whole arrangement
    // is absent.
    if (!value.contains("x") || !value["x"].is_number() || !value.contains("y") ||
        !value["y"].is_number()) {
        return std::nullopt;
    }
    HostArrangement result{integer<std::int32_t>(value["x"]), integer<std::int32_t>(value["y"]), {}};
    const auto pins = value.find("pins");
    // A missing or non-array "pins" still gives an arrangement with its origin and no pins.
    if (pins == value.end() || !pins->is_array()) return result;
    for (const json& element : *pins) {
        // Pins beyond maximumPins are ignored rather than rejecting the configuration.
        if (result.pins.size() == HostArrangement::maximumPins) break;
        if (const auto made = pin(element)) result.pins.push_back(*made);
    }
    return result;
}

HostSettings settings(const json& object) {
    VirtualDisplayRequest display;
    const auto name = object.find("name");
    // Only the name has a fallback value; every numeric field falls back to 0.
    display.name = name != object.end() && name->is_string() ? name->get<std::string>() : "Zoriva";
    display.width = integerAt<std::uint32_t>(object, "width");
    display.height = integerAt<std::uint32_t>(object, "height");
    display.refreshRate = numberAt(object, "refresh");
    display.mmWidth = numberAt(object, "mmWidth");
    display.mmHeight = numberAt(object, "mmHeight");
    display.vendorID = integerAt<std::uint32_t>(object, "vendor");
    display.productID = integerAt<std::uint32_t>(object, "product");
    display.serialNumber = integerAt<std::uint32_t>(object, "serial");
    // The parent id falls back to 0, which watchParent refuses, so the host then exits without
    // serving.
    return {display, arrangement(object), integerAt<std::int32_t>(object, "parent")};
}

}  // namespace

HostConfiguration readHostConfiguration(std::string_view text) {
    // Parsing runs without exceptions, so malformed text gives a discarded value. That value is
    // not an object and takes the failure path below.
    const json object = json::parse(text, nullptr, false);
    if (!object.is_object()) {
        return HostFailure{configurationCode, "the host configuration is not a JSON object"};
    }
    const auto mode = object.find("mode");
    const bool isText = mode != object.end() && mode->is_string();
    // Only the exact strings "probe" and "host" are accepted; any other mode, including a
    // non-string one, is an unknown-mode failure.
    if (isText && mode->get_ref<const std::string&>() == "probe") return ProbeRequest{};
    if (!isText || mode->get_ref<const std::string&>() != "host") {
        return HostFailure{configurationCode, "unknown mode"};
    }
    return settings(object);
}

std::optional<std::string> settingsFailure(const VirtualDisplayRequest& request) {
    // Both edges are inclusive. For example, 64×16384 at 240 Hz passes, while 63 pixels, 0 Hz or
    // vendor 0 fails, and all failures report the same message.
    const auto inSize = [](std::uint32_t pixels) { return pixels >= 64 && pixels <= 16384; };
    const bool refreshOK = request.refreshRate >= 1 && request.refreshRate <= 240;
    if (inSize(request.width) && inSize(request.height) && refreshOK && request.vendorID != 0) {
        return std::nullopt;
    }
    return "size must be 64...16384 pixels, refresh 1...240 Hz, vendor non-zero";
}

std::ostream& operator<<(std::ostream& out, const VirtualDisplayRequest& request) {
    return out << "VirtualDisplayRequest(\"" << request.name << "\" " << request.width << "x"
               << request.height << " @" << request.refreshRate << " Hz, " << request.mmWidth
               << "x" << request.mmHeight << " mm, vendor " << request.vendorID << " product "
               << request.productID << " serial " << request.serialNumber << ")";
}

std::ostream& operator<<(std::ostream& out, const HostConfiguration& configuration) {
    return std::visit(
        Overloaded{[&](const ProbeRequest&) -> std::ostream& { return out << "ProbeRequest"; },
                   [&](const HostFailure& failure) -> std::ostream& {
                       return out << "HostFailure(" << failure.code << ", \"" << failure.message
                                  << "\")";
                   },
                   [&](const HostSettings& settings) -> std::ostream& {
                       out << "HostSettings(" << settings.display;
                       if (settings.arrangement) out << " " << *settings.arrangement;
                       out << " parent " << settings.parent;
                       return out << ")";
                   }},
        configuration);
}

}  // namespace zoriva::host
