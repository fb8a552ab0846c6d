/*
 * Checks how ReducedMotion reads a request for less motion, both from KDE globals text and from
 * GNOME's animation setting output.
 */
#include <gtest/gtest.h>

#include "zoriva/widgets/ReducedMotion.hpp"

namespace zoriva {
namespace {

TEST(ReducedMotion, KdeAsksWithAnAnimationFactorOfZeroInItsOwnGroup) {
    // AnimationDurationFactor counts only inside the [KDE] group and tolerates CRLF line ends and
    // spaces around the equals sign. Its value must be exactly zero: 0.5, 0x and an empty value
    // all read as not reduced.
    const struct {
        const char* text;
        bool reduced;
    } cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[General]\nColorScheme=BreezeDark\n\n[KDE]\r\nLookAndFeelPackage=x\r\nAnimationDurationFactor = 0\r\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[KDE]\nAnimationDurationFactor=0x\n", false},
        {"[KDE]\nAnimationDurationFactor=\n", false},
        {"[General]\nAnimationDurationFactor=0\n", false},  // another group's key
        {"[KDE]\nSingleClick=false\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReducedMotion::fromKdeGlobals(c.text), c.reduced) << c.text;
}

TEST(ReducedMotion, GnomeAsksWithAnimationsSwitchedOff) {
    // Only the output false asks for reduced motion; an error message or empty output does not.
    EXPECT_TRUE(ReducedMotion::fromGnomeAnimations("false\n"));
    EXPECT_FALSE(ReducedMotion::fromGnomeAnimations("true\n"));
    EXPECT_FALSE(ReducedMotion::fromGnomeAnimations("No such schema “org.gnome.desktop.interface”\n"));
    EXPECT_FALSE(ReducedMotion::fromGnomeAnimations(""));
}

}  // namespace
}  // namespace zoriva
