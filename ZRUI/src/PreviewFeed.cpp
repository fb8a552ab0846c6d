/*
 * Hands the current preview surface to every registered layer, holding layers weakly so a
 * destroyed layer drops out on the next walk. present and clear push content to the live layers,
 * registerLayer gives a new layer the current surface at once, and liveLayers prunes expired
 * entries before each walk.
 */
#include "zoriva/ui/PreviewFeed.hpp"

#include <algorithm>
#include <utility>

namespace zoriva {

void PreviewFeed::present(std::shared_ptr<Surface> surface) {
    // Presenting the surface already held sets each layer to null first and then back to the
    // surface, so each layer gets two setContents calls instead of one repeating the same value.
    const bool isSameSurface = surface != nullptr && surface == m_surface;
    m_surface = std::move(surface);
    for (const auto& layer : liveLayers()) {
        if (isSameSurface) layer->setContents(nullptr);
        layer->setContents(m_surface);
    }
}

void PreviewFeed::clear() {
    m_surface.reset();
    for (const auto& layer : liveLayers()) layer->setContents(nullptr);
}

void PreviewFeed::registerLayer(const std::shared_ptr<PreviewLayer>& layer) {
    if (!layer) return;
    // Unregistering first keeps a layer from being listed twice when it is registered again.
    unregisterLayer(layer);
    m_layers.push_back(layer);
    layer->setContents(m_surface);
}

void PreviewFeed::unregisterLayer(const std::shared_ptr<PreviewLayer>& layer) {
    // Also drops entries whose layers have expired.
    std::erase_if(m_layers, [&](const std::weak_ptr<PreviewLayer>& held) {
        const auto alive = held.lock();
        return !alive || alive == layer;
    });
}

bool PreviewFeed::isWatched() {
    const auto layers = liveLayers();
    return std::any_of(layers.begin(), layers.end(), [](const auto& layer) { return layer->isWatched(); });
}

void PreviewFeed::watchStarted() {
    if (m_onWatched) m_onWatched();
}

std::size_t PreviewFeed::registeredLayerCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_layers.begin(), m_layers.end(), [](const auto& held) { return !held.expired(); }));
}

std::vector<std::shared_ptr<PreviewLayer>> PreviewFeed::liveLayers() {
    std::erase_if(m_layers, [](const auto& held) { return held.expired(); });
    std::vector<std::shared_ptr<PreviewLayer>> layers;
    for (const auto& held : m_layers) {
        if (auto layer = held.lock()) layers.push_back(std::move(layer));
    }
    return layers;
}

}  // namespace zoriva
