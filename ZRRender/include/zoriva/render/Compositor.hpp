// Draws a RenderFrame into a picture on the GPU. The Stage engine owns two:
// the program picture that goes out and the private rehearsal preview. Main
// thread only.
#pragma once

#include <memory>
#include <stdexcept>

#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/RenderFrame.hpp"

namespace zoriva {

class Compositor {
public:
    // Thrown by whatever makes a compositor when the GPU cannot be used; its
    // text says why.
    struct CreationError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    virtual ~Compositor() = default;

    // The rendered picture, or null when it could not be drawn; never throws.
    virtual std::shared_ptr<Surface> render(const RenderFrame& frame) = 0;
    // Drops cached textures and targets; the next frame rebuilds what it needs.
    virtual void purgeCaches() = 0;
};

}  // namespace zoriva
