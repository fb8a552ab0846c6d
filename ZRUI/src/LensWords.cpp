/*
 * Turns a lens setting into a title and a summary, choosing by which lens alternative the variant
 * holds. Only the Zoom title depends on data, namely its factor; every other result is fixed text.
 */
#include "zoriva/ui/LensWords.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

namespace {

// Formats a zoom factor with at most one decimal and a × sign. A non-finite factor shows as 0×,
// and the clamp to between 0 and 1e12 keeps the printed text inside the 32-byte buffer.
std::string zoomTitle(double factor) {
    // Tenths as a whole number first, so 1.96 reads "2×" and not "2.0×".
    const double tenths = std::isfinite(factor) ? std::round(std::clamp(factor, 0.0, 1e12) * 10) : 0;
    char text[32];
    // Example: 1.25 gives tenths 13, rounded from 12.5, which is not a multiple of 10, so it
    // prints 1.3×; 2.0 gives 20 and prints 2×.
    if (std::fmod(tenths, 10) == 0) {
        std::snprintf(text, sizeof text, "%.0f×", tenths / 10);
    } else {
        std::snprintf(text, sizeof text, "%.1f×", tenths / 10);
    }
    return text;
}

}  // namespace

std::string title(const LensSetting& lens) {
    // std::visit needs a lambda for every alternative, so adding a lens kind without a matching
    // lambda stops this from compiling.
    return std::visit(Overloaded{
                          [](const lens::Off&) -> std::string { return "Off"; },
                          [](const lens::Auto&) -> std::string { return "Auto"; },
                          [](const lens::Window&) -> std::string { return "Window"; },
                          [](const lens::Zoom& zoom) { return zoomTitle(zoom.factor); },
                      },
                      lens);
}

std::string_view summary(const LensSetting& lens) {
    return std::visit(Overloaded{
                          [](const lens::Off&) -> std::string_view { return "Always the whole display"; },
                          [](const lens::Auto&) -> std::string_view {
                              return "Frames the active area when text would be too small";
                          },
                          [](const lens::Window&) -> std::string_view {
                              return "Always frames the front window";
                          },
                          [](const lens::Zoom&) -> std::string_view {
                              return "Fixed magnification around the pointer";
                          },
                      },
                      lens);
}

}  // namespace zoriva
