/*
 * Checks that Lens equality counts the zoom factor only when both sides are in Zoom mode, and that
 * the stream printers name Air, Lens and Event values as shown.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "zoriva/core/api.hpp"

namespace zoriva::core {
namespace {

TEST(Lens, ZoomFactorTakesPartOnlyWhenBothZoom) {
    EXPECT_EQ((Lens{Lens::Mode::Auto, 1.0}), (Lens{Lens::Mode::Auto, 3.0}));
    EXPECT_NE((Lens{Lens::Mode::Zoom, 2.0}), (Lens{Lens::Mode::Zoom, 3.0}));
    EXPECT_EQ((Lens{Lens::Mode::Zoom, 2.0}), (Lens{Lens::Mode::Zoom, 2.0}));
    EXPECT_NE((Lens{Lens::Mode::Zoom, 1.0}), (Lens{Lens::Mode::Auto, 1.0}));
}

TEST(Printers, NameEveryValue) {
    std::ostringstream out;
    // A SpotlightMoved whose flag is true prints as auto.
    out << Air::Hold << " " << Lens{Lens::Mode::Zoom, 2.5} << " " << Event{event::SpotlightMoved{"A", true}};
    EXPECT_EQ(out.str(), "Hold Zoom(2.5) SpotlightMoved(A, auto)");
}

}  // namespace
}  // namespace zoriva::core
