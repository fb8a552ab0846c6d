/*
 * Reports whether a preview feed currently has a picture. For its whole lifetime it keeps a layer
 * registered with the feed. The feed hands frames to `setContents`, and the layer calls the
 * callback only when a picture appears or disappears.
 */
#include "zoriva/widgets/FrameWatch.hpp"

#include <utility>

namespace zoriva {

class FrameWatch::Layer final : public PreviewLayer {
public:
    explicit Layer(std::function<void(bool)> onChange) : m_onChange(std::move(onChange)) {}

    void setContents(std::shared_ptr<Surface> surface) override {
        const bool has = surface != nullptr;
        // Repeated frames, or repeated empty contents, do not call the callback again.
        if (has == m_hasFrame) return;
        m_hasFrame = has;
        if (m_onChange) m_onChange(has);
    }

    // It keeps only whether there is a picture, never its pixels.
    bool isWatched() const override { return false; }

    bool hasFrame() const { return m_hasFrame; }

private:
    std::function<void(bool)> m_onChange;
    bool m_hasFrame = false;
};

FrameWatch::FrameWatch(PreviewFeed& feed, std::function<void(bool)> onChange)
    : m_feed(feed), m_layer(std::make_shared<Layer>(std::move(onChange))) {
    m_feed.registerLayer(m_layer);
}

FrameWatch::~FrameWatch() { m_feed.unregisterLayer(m_layer); }

bool FrameWatch::hasFrame() const { return m_layer->hasFrame(); }

}  // namespace zoriva
