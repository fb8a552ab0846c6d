/*
 * Formats a SurfaceViews as its encoded and linear texture names for logs.
 */
#include "zoriva/render/SurfaceViews.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const SurfaceViews& views) {
    return out << "SurfaceViews(encoded " << views.encoded << ", linear " << views.linear << ")";
}

}  // namespace zoriva
