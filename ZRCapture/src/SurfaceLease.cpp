/*
 * Marks a surface as in use for the lease's lifetime, raising its use count on construction and
 * lowering it on destruction; a null surface is skipped.
 */
#include "zoriva/capture/SurfaceLease.hpp"

namespace zoriva {

SurfaceLease::SurfaceLease(std::shared_ptr<Surface> surface) : m_surface(std::move(surface)) {
    if (m_surface) m_surface->incrementUseCount();
}

SurfaceLease::~SurfaceLease() {
    if (m_surface) m_surface->decrementUseCount();
}

std::ostream& operator<<(std::ostream& out, const SurfaceLease& lease) {
    out << "SurfaceLease(";
    if (lease.surface()) {
        out << *lease.surface();
    } else {
        out << "no surface";
    }
    return out << ")";
}

}  // namespace zoriva
