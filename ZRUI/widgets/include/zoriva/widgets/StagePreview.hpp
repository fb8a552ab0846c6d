// A small live picture of what the call receives, fed by the model's
// PreviewFeed. The feed may present thirty pictures a second; the preview
// keeps only the latest and converts it a few times a second, while it is
// visible, so a slow preview drops pictures instead of holding up the engine.
#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "zoriva/foundation/Surface.hpp"
#include "zoriva/ui/PreviewFeed.hpp"

namespace zoriva {

class StagePreview : public QWidget {
public:
    // Reads a surface's pixels; a null image when it cannot. The default
    // reads surfaces with CPU pixels; the application adds GPU surfaces.
    using PixelReader = std::function<QImage(const Surface&)>;

    static constexpr int refreshMilliseconds = 250;

    // `feed` must outlive the preview.
    explicit StagePreview(PreviewFeed& feed, QWidget* parent = nullptr);
    ~StagePreview() override;

    void setPixelReader(PixelReader reader);
    // The default reader: a copy of the surface's CPU pixels, null without them.
    static QImage cpuPixels(const Surface& surface);

    // The picture as last converted; null before the first or after a clear.
    const QImage& picture() const { return m_picture; }
    // Converts the latest surface now instead of at the next refresh.
    void refreshNow();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Layer;
    void received(std::shared_ptr<Surface> surface);

    PreviewFeed& m_feed;
    std::shared_ptr<Layer> m_layer;
    PixelReader m_reader;
    std::shared_ptr<Surface> m_latest;
    QImage m_picture;
    QTimer m_refresh;
};

}  // namespace zoriva
