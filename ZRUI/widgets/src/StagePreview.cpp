/*
 * Shows the newest frame that a preview feed hands to its registered layer, scaled into a rounded
 * 16:9 frame. A new frame only marks the picture stale. A single-shot timer then converts the
 * latest frame, at most once per interval and only while the window is exposed, so frames that
 * arrive in between are replaced unread. Reading holds a use count on the surface, and the pixel
 * reader can be swapped. Exposure is reported back to the feed through an event filter on the
 * top-level window.
 */
#include "zoriva/widgets/StagePreview.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWindow>

#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"

namespace zoriva {

namespace {

constexpr double aspect = 16.0 / 9.0;

// Keeps the producer from recycling the surface while its pixels are read.
class UseOf {
public:
    // The count rises for the guard's lifetime so the surface is not recycled mid-read; copying is
    // deleted so that each increment has exactly one decrement.
    explicit UseOf(Surface& surface) : m_surface(surface) { m_surface.incrementUseCount(); }
    ~UseOf() { m_surface.decrementUseCount(); }
    UseOf(const UseOf&) = delete;
    UseOf& operator=(const UseOf&) = delete;

private:
    Surface& m_surface;
};

}  // namespace

class StagePreview::Layer final : public PreviewLayer {
public:
    explicit Layer(StagePreview* owner) : m_owner(owner) {}
    void setContents(std::shared_ptr<Surface> surface) override {
        if (m_owner) m_owner->received(std::move(surface));
    }
    bool isWatched() const override { return m_owner && m_owner->isOnScreen(); }

private:
    // Turns null once the widget is destroyed, so a feed that still holds the layer calls into
    // nothing.
    QPointer<StagePreview> m_owner;
};

StagePreview::StagePreview(PreviewFeed& feed, QWidget* parent)
    : QWidget(parent), m_feed(feed), m_layer(std::make_shared<Layer>(this)), m_reader(cpuPixels) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(refreshMilliseconds);
    connect(&m_refresh, &QTimer::timeout, this, &StagePreview::refreshNow);
    // The layer is shared with the feed until the destructor unregisters it.
    m_feed.registerLayer(m_layer);
}

StagePreview::~StagePreview() { m_feed.unregisterLayer(m_layer); }

void StagePreview::setPixelReader(PixelReader reader) { m_reader = std::move(reader); }

QImage StagePreview::cpuPixels(const Surface& surface, QSize) {
    const auto pixels = surface.pixels();
    // Missing pixels or an empty size give a null image, which shows no picture.
    if (!pixels || surface.width() <= 0 || surface.height() <= 0) return {};
    const auto rowBytes = std::size_t(surface.width()) * 4;
    // The buffer must hold height − 1 full strides plus one last row: 1920×1080 with a 7680-byte
    // stride needs 8,294,400 bytes.
    if (pixels->bytesPerRow < rowBytes || pixels->bytes.size() < pixels->bytesPerRow * std::size_t(surface.height() - 1) + rowBytes) {
        return {};
    }
    // BGRA bytes are Qt's ARGB32 on a little-endian machine; copy before the use ends.
    return QImage(pixels->bytes.data(), int(surface.width()), int(surface.height()), qsizetype(pixels->bytesPerRow),
                  QImage::Format_ARGB32)
        .copy();
}

void StagePreview::received(std::shared_ptr<Surface> surface) {
    m_latest = std::move(surface);
    m_isConverted = false;
    if (!m_latest) {
        // A cleared feed shows at once: the picture is gone, not late.
        m_refresh.stop();
        m_picture = {};
        update();
        return;
    }
    // A running timer is not restarted, so a steady stream still converts once per interval
    // instead of waiting for a pause.
    if (!m_refresh.isActive()) m_refresh.start();
}

void StagePreview::refreshNow() {
    // Nothing to do without a frame, when this frame is already converted, or when nobody can see
    // it; a resize or an exposure starts the timer again.
    if (!m_latest || m_isConverted || !isOnScreen()) return;
    // Device pixels: a 320×180 widget at ratio 2 asks for 640×360.
    const QSize target = size() * devicePixelRatioF();
    QImage image;
    {
        const UseOf use(*m_latest);
        image = m_reader(*m_latest, target);
    }
    // The reader's image may be any size; it is fitted inside the target while keeping its aspect.
    m_picture = image.isNull() ? QImage{} : image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_isConverted = true;
    update();
}

// A minimised or covered window is still visible to Qt; only exposure says
// that someone can see it.
bool StagePreview::isOnScreen() const {
    // Null before the top-level window is first shown.
    const QWindow* shownIn = window()->windowHandle();
    return isVisible() && shownIn != nullptr && shownIn->isExposed();
}

QSize StagePreview::sizeHint() const {
    // Width derived from the design height and truncated to whole pixels.
    return {int(ZRDesign::previewHeight * aspect), ZRDesign::previewHeight};
}

// Rounded to nearest: width 100 gives 56.25 + 0.5, so 56.
int StagePreview::heightForWidth(int width) const { return int(width / aspect + 0.5); }

void StagePreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The top-level's window exists from its first show; exposure arrives on it.
    if (QWindow* shownIn = window()->windowHandle()) shownIn->installEventFilter(this);
    // start(0) converts on the next turn of the event loop instead of after the interval.
    if (m_latest && !m_refresh.isActive()) m_refresh.start(0);
}

// The picture was read at the old size.
void StagePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_isConverted = false;
    // A conversion that is already pending is left to run, and it then reads at the new size.
    if (m_latest && !m_refresh.isActive()) m_refresh.start();
}

bool StagePreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && isOnScreen()) {
        // Told on every exposure of the window while the preview is visible.
        m_feed.watchStarted();
        if (m_latest && !m_isConverted && !m_refresh.isActive()) m_refresh.start(0);
    }
    return QWidget::eventFilter(watched, event);
}

void StagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Inset by half a pixel so the 1 px border lands on whole pixels.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ZRDesign::cornerRadius, ZRDesign::cornerRadius);
    painter.fillPath(frame, ZRColor::toQColor(ZRPalette::stage));
    if (!m_picture.isNull()) {
        painter.setClipPath(frame);
        // Picture size in logical pixels: 640×360 at widget ratio 2 is 320×180, which a 320×200
        // widget centres with 10 px above and below.
        QSizeF shown = QSizeF(m_picture.size()) / m_picture.devicePixelRatioF() / devicePixelRatioF();
        shown.scale(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
        painter.drawImage(target, m_picture);
        // Clipping is turned off so the clip path does not cut the border stroke.
        painter.setClipping(false);
    }
    painter.setPen(QPen(ZRColor::of(*this).line, 1));
    painter.drawPath(frame);
}

}  // namespace zoriva
