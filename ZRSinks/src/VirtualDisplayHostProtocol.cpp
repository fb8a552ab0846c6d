/*
 * Builds the messages sent to the display host process and reads the lines it writes back.
 * Outgoing, environmentValue turns a Configuration into one JSON string and arrangeCommand turns a
 * parking plan into a newline-ended ARRANGE line, both with coordinates truncated to 32-bit
 * integers. Incoming, parse splits one prefixed line into a keyword and key=value text fields.
 * Then ready or arranged checks that Line for its keyword and required fields and converts the
 * text to numbers. The stream operators give each type a one-line text form for logs.
 */
#include "zoriva/sinks/VirtualDisplayHostProtocol.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "zoriva/foundation/OrNone.hpp"
#include "zoriva/host/ZRVirtualDisplayHost.h"

namespace zoriva::VirtualDisplayHostProtocol {

namespace {

using nlohmann::json;

// Truncated towards zero and held to 32 bits; NaN gives 0.
std::int32_t truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::trunc(std::clamp(value, low, high)));
}

// Parses the whole text or nothing. Empty text, leading spaces or '+', trailing characters and
// out-of-range values give nullopt, and so do inf and nan for floating types. For example "12"
// gives 12, while "12ms", and "-1" as uint32_t, give nullopt.
template <typename T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// A missing key and a present but malformed value both give nullopt, so callers using value_or
// treat them alike.
template <typename T>
std::optional<T> field(const Line& line, const std::string& key) {
    const auto found = line.fields.find(key);
    if (found == line.fields.end()) return std::nullopt;
    return number<T>(found->second);
}

// Only the exact text "1" counts as set; "true", "01" or a missing key are false.
bool flag(const Line& line, const std::string& key) {
    const auto found = line.fields.find(key);
    return found != line.fields.end() && found->second == "1";
}

std::optional<std::pair<double, double>> pairField(const Line& line, const std::string& key,
                                                   char separator) {
    const auto found = line.fields.find(key);
    if (found == line.fields.end()) return std::nullopt;
    return pair(found->second, separator);
}

// Accepts whole, non-negative values below 2^31: 1280.0 gives 1280, while 1280.5, -1 and
// 2147483648 give nullopt.
std::optional<std::int64_t> wholePixels(double value) {
    if (value < 0 || value >= 2147483648.0 || value != std::trunc(value)) return std::nullopt;
    return std::int64_t(value);
}

// Gives {"x":…, "y":…, "pins":[[id, x, y], …]}. Each braced pin is three plain numbers, so
// nlohmann stores it as an array, not an object.
json arrangement(const DisplayParking::Plan& plan) {
    json pins = json::array();
    for (const auto& pin : plan.pins) {
        pins.push_back({pin.id, truncated(pin.origin.x), truncated(pin.origin.y)});
    }
    return {{"x", truncated(plan.spot.origin.x)}, {"y", truncated(plan.spot.origin.y)}, {"pins", pins}};
}

}  // namespace

// Returns nullopt rather than sending a non-finite number, which JSON cannot express. The plan is
// added under "arrangement" only when one is set.
std::optional<std::string> environmentValue(const Configuration& configuration) {
    const bool finite = std::isfinite(configuration.refreshRate) &&
                        std::isfinite(configuration.physicalSize.width) &&
                        std::isfinite(configuration.physicalSize.height);
    if (!finite) return std::nullopt;
    json object{{"mode", "host"},
                {"name", configuration.name},
                {"width", configuration.canvas.width},
                {"height", configuration.canvas.height},
                {"refresh", configuration.refreshRate},
                {"mmWidth", configuration.physicalSize.width},
                {"mmHeight", configuration.physicalSize.height},
                {"vendor", configuration.vendorID},
                {"product", configuration.productID},
                {"serial", configuration.serialNumber},
                {"parent", configuration.parent}};
    if (configuration.plan) object["arrangement"] = arrangement(*configuration.plan);
    try {
        return object.dump();
    } catch (const json::type_error&) {
        return std::nullopt;  // a name that is not UTF-8
    }
}

// Writes the same plan as arrangement, flattened: spot x and y, the pin count, then id, x and y
// for each pin. A spot at (3200.7, -5) with one pin 4 at (0, 0) gives "ARRANGE 3200 -5 1 4 0 0"
// and a newline.
std::string arrangeCommand(const DisplayParking::Plan& plan) {
    std::string command = "ARRANGE";
    const auto add = [&](auto number) { command.append(" ").append(std::to_string(number)); };
    add(truncated(plan.spot.origin.x));
    add(truncated(plan.spot.origin.y));
    add(plan.pins.size());
    for (const auto& pin : plan.pins) {
        add(pin.id);
        add(truncated(pin.origin.x));
        add(truncated(pin.origin.y));
    }
    return command + "\n";
}

// After the prefix, the text is split on single spaces and the empty pieces left by repeated
// spaces are skipped. The first piece becomes the keyword. Each later piece is split at its first
// '=', so values may hold '='; pieces with no '=' are dropped and a repeated key keeps its last
// value. With " READY id=3 junk id=4" after the prefix, the result is keyword READY with id "4".
// Nothing after the prefix gives nullopt.
std::optional<Line> parse(std::string_view text) {
    const std::string_view prefix = ZRVirtualDisplayHostLinePrefix;
    if (!text.starts_with(prefix)) return std::nullopt;
    std::optional<Line> line;
    std::string_view rest = text.substr(prefix.size());
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        const std::string_view piece = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
        if (piece.empty()) continue;
        if (!line) {
            line = Line{std::string(piece), {}};
            continue;
        }
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        line->fields.insert_or_assign(std::string(piece.substr(0, equals)),
                                      std::string(piece.substr(equals + 1)));
    }
    return line;
}

// Splits at the first separator and needs both halves to be whole finite numbers. "1280x720" with
// 'x' gives (1280, 720) and "-10,20" with ',' gives (-10, 20), but "1x2x3" fails on "2x3".
std::optional<std::pair<double, double>> pair(std::string_view text, char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const auto first = number<double>(text.substr(0, at));
    const auto second = number<double>(text.substr(at + 1));
    if (!first || !second) return std::nullopt;
    return std::pair(*first, *second);
}

// The id (nonzero), px, pt, initial and final fields are required, and px must be whole pixels. A
// missing or malformed moved, cgerror, createms or arrangems falls back to 0, and the two flags
// fall back to false.
std::optional<Ready> ready(const Line& line) {
    if (line.keyword != "READY" || line.fields.empty()) return std::nullopt;
    const auto id = field<std::uint32_t>(line, "id");
    const auto pixels = pairField(line, "px", 'x');
    const auto points = pairField(line, "pt", 'x');
    const auto initial = pairField(line, "initial", ',');
    const auto final = pairField(line, "final", ',');
    if (!id || *id == 0 || !pixels || !points || !initial || !final) return std::nullopt;
    const auto width = wholePixels(pixels->first);
    const auto height = wholePixels(pixels->second);
    if (!width || !height) return std::nullopt;
    return Ready{*id,
                 {*width, *height},
                 {points->first, points->second},
                 {initial->first, initial->second},
                 {final->first, final->second},
                 field<std::int64_t>(line, "moved").value_or(0),
                 flag(line, "arranged"),
                 field<std::int32_t>(line, "cgerror").value_or(0),
                 field<double>(line, "createms").value_or(0),
                 field<double>(line, "arrangems").value_or(0),
                 flag(line, "mirrored")};
}

// Needs cgerror and final; a missing or malformed ms becomes 0.
std::optional<Arranged> arranged(const Line& line) {
    if (line.keyword != "ARRANGED") return std::nullopt;
    const auto error = field<std::int32_t>(line, "cgerror");
    const auto final = pairField(line, "final", ',');
    if (!error || !final) return std::nullopt;
    return Arranged{*error, {final->first, final->second}, field<double>(line, "ms").value_or(0)};
}

std::ostream& operator<<(std::ostream& out, const Configuration& configuration) {
    return out << "Configuration(\"" << configuration.name << "\" " << configuration.canvas
               << " @" << configuration.refreshRate << " Hz, " << configuration.physicalSize
               << " mm, vendor " << configuration.vendorID << " product "
               << configuration.productID << " serial " << configuration.serialNumber << ", plan "
               << OrNone{configuration.plan} << ", parent " << configuration.parent << ")";
}

std::ostream& operator<<(std::ostream& out, const Ready& ready) {
    return out << "Ready(id " << ready.displayID << " " << ready.pixelSize << " " << ready.pointSize
               << " initial " << ready.initialOrigin << " final " << ready.finalOrigin << " moved "
               << ready.displacedDisplays << (ready.wasArranged ? " arranged" : "") << " error "
               << ready.arrangeError << " create " << ready.createMilliseconds << " ms, arrange "
               << ready.arrangeMilliseconds << " ms" << (ready.isMirrored ? " mirrored" : "")
               << ")";
}

std::ostream& operator<<(std::ostream& out, const Line& line) {
    out << "Line(" << line.keyword;
    for (const auto& [key, value] : line.fields) out << " " << key << "=" << value;
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const Arranged& arranged) {
    return out << "Arranged(error " << arranged.error << " final " << arranged.finalOrigin << " "
               << arranged.milliseconds << " ms)";
}

}  // namespace zoriva::VirtualDisplayHostProtocol
