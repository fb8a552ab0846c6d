// A small live picture of what the call receives, fed by the model's
// PreviewFeed. The feed may present thirty pictures a second; the preview
// keeps only the latest and converts it a few times a second, and only while
// its window is on screen and exposed, so a slow preview drops pictures
// instead of holding up the engine and a hidden one costs nothing.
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
    // Reads a surface's pixels; a null image when it cannot. `shown` is the
    // largest the picture is shown at, in device pixels: a reader that can
    // scale where the pixels are reads no more than that, keeping the aspect.
    // The default reads surfaces with CPU pixels, whole; the application adds
    // GPU surfaces.
    using PixelReader = std::function<QImage(const Surface&, QSize shown)>;

    static constexpr int refreshMilliseconds = 250;

    // `feed` must outlive the preview.
    explicit StagePreview(PreviewFeed& feed, QWidget* parent = nullptr);
    ~StagePreview() override;

    void setPixelReader(PixelReader reader);
    // The default reader: a copy of the surface's CPU pixels, null without them.
    static QImage cpuPixels(const Surface& surface, QSize shown);

    // The picture as last converted; null before the first or after a clear.
    const QImage& picture() const { return m_picture; }
    // Converts the latest surface now instead of at the next refresh; nothing
    // while the window is hidden or not exposed (the conversion waits until it is).
    void refreshNow();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Layer;
    void received(std::shared_ptr<Surface> surface);
    bool isOnScreen() const;

    PreviewFeed& m_feed;
    std::shared_ptr<Layer> m_layer;
    PixelReader m_reader;
    std::shared_ptr<Surface> m_latest;
    bool m_isConverted = false;  // m_picture shows m_latest
    QImage m_picture;
    QTimer m_refresh;
};

}  // namespace zoriva
