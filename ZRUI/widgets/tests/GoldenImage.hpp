// Compares what a widget draws with a PNG kept in tests/golden.
//
// Two images match when they have the same size and at most a tiny share of
// pixels differs by more than a few levels in a channel (font rasterising
// may move an edge). On a mismatch the actual, expected and difference
// images are written to the failure directory for a person to look at.
//
// ZORIVA_UPDATE_GOLDENS=1 in the environment writes the actual image as the
// golden instead of comparing; review the new images before committing them.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QImage>

class QWidget;

namespace zoriva::testing {

struct GoldenTolerance {
    int channel = 16;                 // levels out of 255 a pixel may be off and still match
    double differingFraction = 5e-4;  // share of pixels allowed beyond `channel`
};

struct GoldenPlaces {
    std::filesystem::path goldens;
    std::filesystem::path failures;
};

GoldenPlaces defaultGoldenPlaces();

::testing::AssertionResult matchesGolden(const QImage& actual, const std::string& name,
                                         const GoldenPlaces& places = defaultGoldenPlaces(),
                                         GoldenTolerance tolerance = {});

// Lays `widget` out at its size hint (or `width` wide and its height for that width) and grabs it.
QImage render(QWidget& widget, int width = 0);

}  // namespace zoriva::testing
