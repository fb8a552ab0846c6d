/*
 * Works out the desktop's pixels per point from two sources. `resourceDpi` scans the resource text
 * line by line for the first `Xft.dpi`, and `readXSettings` walks an XSETTINGS property through a
 * bounds-checked Reader, keeping only `Xft/DPI` and `Gdk/WindowScalingFactor` and giving up with a
 * reason on the first malformed field. `desktopScale` turns each DPI into a scale by dividing by
 * 96, drops values outside 0.5…8, and returns the larger of the text and window scales.
 */
#include "zoriva/topology/DesktopScale.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zoriva {

namespace {

constexpr double pointsPerInch = 96;
constexpr double smallestDesktopScale = 0.5;
constexpr double largestDesktopScale = 8;

std::string_view withoutSpace(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<double> usable(std::optional<double> scale) {
    // NaN, infinities and out-of-range values count as absent: 1000 dpi gives about 10.4 and is
    // dropped.
    if (!scale || !std::isfinite(*scale) || *scale < smallestDesktopScale || *scale > largestDesktopScale) return std::nullopt;
    return scale;
}

// Reads the property's fields in its byte order, refusing to read past its end.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    // `number` and `text` do not check bounds themselves, so every read is preceded by a `has`
    // check in `readXSettings`.
    bool has(std::size_t count) const { return m_at + count <= m_bytes.size(); }
    void skip(std::size_t count) { m_at += count; }
    std::uint32_t number(std::size_t width) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Big-endian takes the bytes in order and little-endian takes them last to first:
            // bytes 01 02 with width 2 give 0x0102 or 0x0201.
            const std::uint32_t byte = m_bytes[m_at + (m_bigEndian ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        m_at += width;
        return value;
    }
    std::string_view text(std::size_t length) {
        const std::string_view read(reinterpret_cast<const char*>(m_bytes.data() + m_at), length);
        m_at += length;
        return read;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
    std::size_t m_at = 0;
};

// Rounds up to a multiple of four, as XSETTINGS fields are aligned: 5 becomes 8, and 8 stays 8.
constexpr std::size_t padded(std::size_t length) { return (length + 3) & ~std::size_t(3); }

enum class SettingType : std::uint8_t { integer = 0, string = 1, color = 2 };

}  // namespace

std::optional<double> resourceDpi(std::string_view resources) {
    while (!resources.empty()) {
        const auto newline = resources.find('\n');
        const std::string_view line = resources.substr(0, newline);
        // With no newline left, the whole rest is consumed, so the loop ends after this last line.
        resources.remove_prefix(newline == std::string_view::npos ? resources.size() : newline + 1);
        const auto colon = line.find(':');
        // Only the first `Xft.dpi` line is read; lines without a colon or with another key are
        // skipped.
        if (colon == std::string_view::npos || withoutSpace(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string_view value = withoutSpace(line.substr(colon + 1));
        double dpi = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        // The whole value must parse, so "96x", "0" or "-1" give none rather than moving on to a
        // later line.
        if (error != std::errc() || end != value.data() + value.size() || !(dpi > 0)) return std::nullopt;
        return dpi;
    }
    return std::nullopt;
}

XSettingsScale readXSettings(std::span<const std::uint8_t> property) {
    // The header is the byte-order byte, three padding bytes, a four-byte serial and a four-byte
    // setting count.
    if (property.size() < 12) return {.refusal = "shorter than its header"};
    if (property[0] > 1) return {.refusal = "an unknown byte order"};
    Reader reader(property, property[0] == 1);
    reader.skip(8);  // byte order, padding, serial
    const std::uint32_t count = reader.number(4);
    XSettingsScale scale;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!reader.has(4)) return {.refusal = "a setting past its end"};
        const auto type = SettingType(reader.number(1));
        reader.skip(1);
        const std::size_t nameLength = reader.number(2);
        // The padded name and the four-byte serial after it are checked together before either is
        // read.
        if (!reader.has(padded(nameLength) + 4)) return {.refusal = "a name past its end"};
        const std::string_view name = reader.text(nameLength);
        reader.skip(padded(nameLength) - nameLength + 4);  // padding, last change serial
        if (type == SettingType::integer) {
            if (!reader.has(4)) return {.refusal = "a number past its end"};
            const auto value = std::int32_t(reader.number(4));
            // The value is in 1024ths: 98304 gives 96 dpi. A repeated name overwrites the earlier
            // one.
            if (name == "Xft/DPI") scale.dpi = value / 1024.0;
            if (name == "Gdk/WindowScalingFactor") scale.windowScale = value;
        } else if (type == SettingType::string) {
            if (!reader.has(4)) return {.refusal = "a text past its end"};
            const std::size_t length = reader.number(4);
            if (!reader.has(padded(length))) return {.refusal = "a text past its end"};
            reader.skip(padded(length));
        } else if (type == SettingType::color) {
            if (!reader.has(8)) return {.refusal = "a colour past its end"};
            reader.skip(8);
        } else {
            // The length of an unknown type cannot be known, so nothing after it can be read.
            return {.refusal = "a setting of unknown type " + std::to_string(int(type))};
        }
    }
    return scale;
}

double desktopScale(std::optional<double> resourceDpi, const XSettingsScale& settings) {
    const auto textScale = [](std::optional<double> dpi) {
        return usable(dpi ? std::optional(*dpi / pointsPerInch) : std::nullopt);
    };
    // XSETTINGS says -1 for "the default", which leaves it to the resources.
    const auto text = textScale(settings.dpi) ? textScale(settings.dpi) : textScale(resourceDpi);
    // With 96 dpi and a window scale of 2, text gives 1 and windows give 2, so the result is 2.
    const auto windows = usable(settings.windowScale ? std::optional(double(*settings.windowScale)) : std::nullopt);
    return std::max(text.value_or(1), windows.value_or(1));
}

}  // namespace zoriva
