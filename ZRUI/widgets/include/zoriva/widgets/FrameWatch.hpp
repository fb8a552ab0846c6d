// Tells a surface whether the preview feed holds a picture, without drawing
// it: a PreviewLayer that only keeps the yes or no.
#pragma once

#include <functional>
#include <memory>

#include "zoriva/ui/PreviewFeed.hpp"

namespace zoriva {

class FrameWatch {
public:
    // `onChange` runs when the feed gains or loses its picture. `feed` must outlive the watch.
    FrameWatch(PreviewFeed& feed, std::function<void(bool hasFrame)> onChange);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    bool hasFrame() const;

private:
    class Layer;
    PreviewFeed& m_feed;
    std::shared_ptr<Layer> m_layer;
};

}  // namespace zoriva
