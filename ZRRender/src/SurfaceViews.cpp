#include "zoriva/render/SurfaceViews.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const SurfaceViews& views) {
    return out << "SurfaceViews(encoded " << views.encoded << ", packed " << views.packed << ")";
}

}  // namespace zoriva
