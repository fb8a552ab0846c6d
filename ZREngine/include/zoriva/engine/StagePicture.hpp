// The core's render plan as the compositor's frame.
#pragma once

#include <functional>
#include <memory>

#include "zoriva/core/api.hpp"
#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/RenderFrame.hpp"

namespace zoriva {

struct StagePicture {
    // A display's current surface, null when it has no frame yet.
    using SurfaceProvider = std::function<std::shared_ptr<Surface>(const DisplayID&)>;

    // Tiles keep the plan's order (back to front). A live tile without a
    // surface becomes a placeholder with the display's name; a frame colour
    // needs a frame alpha above 0.01. The slate is left to the caller (none).
    static RenderFrame frame(const core::RenderPlan& plan, const SurfaceProvider& surfaces);
};

}  // namespace zoriva
