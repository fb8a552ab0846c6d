/*
 * Checks the pure scale helpers. resourceDpi parses Xft.dpi from resource text, readXSettings
 * parses XSETTINGS bytes, and desktopScale combines both into one scale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zoriva/topology/DesktopScale.hpp"
#include "XSettingsBytes.hpp"

namespace zoriva {
namespace {

using testing::xsettingsBytes;

// Only an exact "Xft.dpi" key with a positive number followed only by whitespace is read. A
// missing newline is fine, while wildcards, empty values and trailing text give nullopt.
TEST(DesktopScale, ReadsXftDpiFromTheResources) {
    const struct {
        const char* resources;
        std::optional<double> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.dpi: 144  \nXft.antialias:\t1\n", 144},
        {"Xft.dpi:\t120.5", 120.5},
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t96x\n", std::nullopt},
        {"*.dpi:\t192\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(resourceDpi(c.resources), c.dpi) << c.resources;
}

TEST(DesktopScale, ReadsXSettingsInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        // Xft/DPI is in 1024ths: 196608 / 1024 = 192. Unrelated settings, including a string, are
        // skipped.
        const auto bytes = xsettingsBytes({{"Net/ThemeName", std::string("Adwaita")},
                                           {"Xft/DPI", 196608},
                                           {"Gtk/CursorThemeSize", 24},
                                           {"Gdk/WindowScalingFactor", 2}},
                                          bigEndian);
        EXPECT_EQ(readXSettings(bytes), (XSettingsScale{.dpi = 192, .windowScale = 2})) << bigEndian;
    }
}

TEST(DesktopScale, RefusesATruncatedOrStrangeProperty) {
    // 98304 / 1024 = 96.
    const auto whole = xsettingsBytes({{"Xft/DPI", 98304}, {"Net/ThemeName", std::string("Adwaita")}}, false);
    // Cuts at the start, inside the header, inside a setting and one byte short are each refused,
    // with no dpi.
    for (std::size_t size : {std::size_t(0), std::size_t(11), std::size_t(20), whole.size() - 1}) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        const XSettingsScale read = readXSettings(cut);
        EXPECT_NE(read.refusal, "") << size;
        EXPECT_EQ(read.dpi, std::nullopt) << size;
    }
    auto unknownOrder = whole;
    // Byte 0 gives the byte order. After the 12-byte header, byte 12 is the first setting's type.
    unknownOrder[0] = 7;
    EXPECT_EQ(readXSettings(unknownOrder).refusal, "an unknown byte order");
    auto unknownType = whole;
    unknownType[12] = 9;
    EXPECT_EQ(readXSettings(unknownType).refusal, "a setting of unknown type 9");
}

// The scale is dpi / 96: 192 gives 2 and 120 gives 1.25. Settings dpi replaces the resource dpi,
// and the result is the larger of text and window scale. For 240 dpi with window scale 2 that is
// max(2.5, 2) = 2.5.
TEST(DesktopScale, TheLargerOfTextAndWindowScaling) {
    const struct {
        std::optional<double> resources;
        XSettingsScale settings;
        double scale;
    } cases[] = {
        {std::nullopt, {}, 1},
        {192, {}, 2},
        {120, {}, 1.25},
        {192, {.dpi = 144}, 1.5},                      // the settings daemon wins
        {192, {.dpi = -1.0 / 1024}, 2},                // "the default": the resources
        {96, {.dpi = 96, .windowScale = 2}, 2},        // windows doubled, text not asked to
        {std::nullopt, {.dpi = 240, .windowScale = 2}, 2.5},
        {9600, {}, 1},                                 // absurd: ignored
        {40, {.windowScale = 0}, 1},
        {std::nullopt, {.windowScale = 3}, 3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(desktopScale(c.resources, c.settings), c.scale)
            << c.resources.value_or(0) << " " << c.settings.dpi.value_or(0) << " " << c.settings.windowScale.value_or(0);
    }
}

}  // namespace
}  // namespace zoriva
