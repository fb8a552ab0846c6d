/*
 * Checks DesktopMotion::reducesMotion against a table of GNOME and KDE readings, where
 * std::nullopt means that desktop gave nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "zoriva/widgets/DesktopMotion.hpp"

namespace zoriva {
namespace {

TEST(DesktopMotion, EitherDesktopsSwitchTurnsTheFadesOff) {
    using Text = std::optional<std::string_view>;
    const struct {
        const char* what;
        Text gnome;
        Text kde;
        // The expected answer: a KDE factor counts only when it reads as exactly zero, and GNOME's
        // false wins over any factor.
        bool reduces;
    } cases[] = {
        {"neither desktop set anything", std::nullopt, std::nullopt, false},
        {"GNOME animations on", "true\n", std::nullopt, false},
        {"GNOME animations off", "false\n", std::nullopt, true},
        {"KDE instant", std::nullopt, "0", true},
        {"KDE instant written as a decimal", std::nullopt, "0.0", true},
        {"KDE slowed down", std::nullopt, "2", false},
        {"KDE sped up but not instant", "true", "0.25", false},
        {"a damaged KDE value", std::nullopt, "zero", false},
        {"a KDE value with trailing words", std::nullopt, "0 fast", false},
        {"GNOME off wins over a KDE factor", "false", "1", true},
    };
    // The description names the failing row.
    for (const auto& c : cases) EXPECT_EQ(DesktopMotion::reducesMotion(c.gnome, c.kde), c.reduces) << c.what;
}

}  // namespace
}  // namespace zoriva
