// Hands the latest Stage picture to every preview on screen without copying
// it. Previews register a PreviewLayer; the feed holds them weakly, so a
// preview that goes away simply drops out. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

// Something on screen that shows a surface as its contents.
class PreviewLayer {
public:
    virtual ~PreviewLayer() = default;
    // Null clears the contents. The toolkit applies it at once, without animation.
    virtual void setContents(std::shared_ptr<Surface> surface) = 0;
    // Whether someone can see the pixels it shows now.
    virtual bool isWatched() const = 0;
};

class PreviewFeed {
public:
    // Stores `surface` and shows it on every layer. A layer that already shows
    // the same surface is cleared first, so it redraws the new pixels.
    void present(std::shared_ptr<Surface> surface);
    // Drops the surface and clears every layer.
    void clear();

    // Adds `layer` and shows it the current surface (or nothing) at once.
    void registerLayer(const std::shared_ptr<PreviewLayer>& layer);
    void unregisterLayer(const std::shared_ptr<PreviewLayer>& layer);

    // Pictures drawn only for previews are worth drawing while one is watched.
    bool isWatched();
    // A layer that starts being watched says so; the feed's producer hears it
    // and draws a fresh picture.
    void watchStarted();
    void setOnWatched(std::function<void()> onWatched) { m_onWatched = std::move(onWatched); }

    bool hasFrame() const { return m_surface != nullptr; }
    const std::shared_ptr<Surface>& surface() const { return m_surface; }
    // Layers still alive.
    std::size_t registeredLayerCount() const;

private:
    std::vector<std::shared_ptr<PreviewLayer>> liveLayers();

    std::vector<std::weak_ptr<PreviewLayer>> m_layers;
    std::shared_ptr<Surface> m_surface;
    std::function<void()> m_onWatched;
};

}  // namespace zoriva
