// Keeps one surface marked in use for as long as the lease lives, so the
// capture platform does not write into it while anyone still reads it.
#pragma once

#include <memory>
#include <ostream>

#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

class SurfaceLease {
public:
    explicit SurfaceLease(std::shared_ptr<Surface> surface);
    ~SurfaceLease();
    SurfaceLease(const SurfaceLease&) = delete;
    SurfaceLease& operator=(const SurfaceLease&) = delete;

    const std::shared_ptr<Surface>& surface() const { return m_surface; }

private:
    std::shared_ptr<Surface> m_surface;
};

std::ostream& operator<<(std::ostream& out, const SurfaceLease& lease);

}  // namespace zoriva
