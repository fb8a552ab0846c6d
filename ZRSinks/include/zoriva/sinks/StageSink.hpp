// An output that carries the Stage picture to a meeting application. The
// engine starts it at a canvas size, hands it every rendered frame and stops
// it; all on the main thread.
#pragma once

#include <memory>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/SinkKind.hpp"
#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

class StageSink {
public:
    virtual ~StageSink() = default;

    virtual SinkKind kind() const = 0;
    virtual bool isRunning() const = 0;
    // Shows the picture the compositor rendered.
    virtual void present(const std::shared_ptr<Surface>& surface) = 0;
    // Throws the sink's own StartError.
    virtual void start(PixelSize canvas) = 0;
    virtual void stop() = 0;
};

}  // namespace zoriva
