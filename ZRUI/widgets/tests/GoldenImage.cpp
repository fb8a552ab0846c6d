/*
 * Decides whether a rendered image matches a stored PNG golden and, on a mismatch, leaves evidence
 * files for a person to inspect. matchesGolden converts the actual image to ARGB32. When the
 * update variable is exactly "1" it writes that image as the golden. Otherwise it loads the
 * golden, checks the size, and counts pixels whose largest channel difference exceeds the
 * tolerance. Every failure goes through writeFailure, which saves the actual image, the expected
 * one when it loaded, and a difference image when the sizes agree. render lays a widget out and
 * grabs it, so tests can pass the result straight to matchesGolden.
 */
#include "GoldenImage.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cmath>

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace zoriva::testing {

namespace {

// Only the exact value "1" turns comparing into writing; "true", "0" or an empty value leave
// comparison on.
bool updatingGoldens() {
    const char* value = std::getenv("ZORIVA_UPDATE_GOLDENS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The distance is the largest of the four absolute channel differences, alpha included, so it
// ranges from 0 to 255; for example (200,200,200,255) against (210,190,200,255) gives 10.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Differences in red over a faded copy of the expected image, so a person
// sees where on the widget they are.
QImage differenceImage(const QImage& actual, const QImage& expected, int channel) {
    QImage difference(expected.size(), QImage::Format_ARGB32);
    // Indexes both images by the expected image's size, which is why writeFailure calls this only
    // when the two sizes are equal.
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const int distance = channelDistance(a, e);
            if (distance > channel) {
                // A differing pixel turns red, paler the smaller the gap: distance 180 gives (255,
                // 75, 75).
                difference.setPixel(x, y, qRgb(255, 255 - distance, 255 - distance));
            } else {
                // A matching pixel becomes a light grey from 160 to 223 that keeps the expected
                // shapes faintly visible; qGray 200 gives 160 + 50 = 210.
                const int grey = 160 + qGray(e) / 4;
                difference.setPixel(x, y, qRgb(grey, grey, grey));
            }
        }
    }
    return difference;
}

void writeFailure(const GoldenPlaces& places, const std::string& name, const QImage& actual,
                  const QImage* expected, int channel) {
    // A directory error is not reported and the save results are not checked, so writing evidence
    // never changes the assertion's outcome.
    std::error_code ignored;
    std::filesystem::create_directories(places.failures, ignored);
    const auto path = [&](const char* suffix) {
        return QString::fromStdString((places.failures / (name + suffix)).string());
    };
    actual.save(path(".actual.png"));
    // With no golden loaded, only the actual image is written.
    if (expected == nullptr) return;
    expected->save(path(".expected.png"));
    if (expected->size() == actual.size()) differenceImage(actual, *expected, channel).save(path(".difference.png"));
}

}  // namespace

// Both directories come from macros supplied at build time.
GoldenPlaces defaultGoldenPlaces() { return {ZORIVA_GOLDEN_DIR, ZORIVA_GOLDEN_FAILURE_DIR}; }

::testing::AssertionResult matchesGolden(const QImage& actualImage, const std::string& name,
                                         const GoldenPlaces& places, GoldenTolerance tolerance) {
    // Converting first means the written golden, the comparison and the evidence all use ARGB32
    // whatever format the caller passed.
    const QImage actual = actualImage.convertToFormat(QImage::Format_ARGB32);
    const auto goldenPath = places.goldens / (name + ".png");
    // In update mode the image overwrites any existing golden and the assertion succeeds without
    // comparing.
    if (updatingGoldens()) {
        std::error_code ignored;
        std::filesystem::create_directories(places.goldens, ignored);
        if (!actual.save(QString::fromStdString(goldenPath.string()))) {
            return ::testing::AssertionFailure() << "could not write " << goldenPath;
        }
        return ::testing::AssertionSuccess() << "wrote " << goldenPath;
    }
    QImage expected;
    // A missing or unreadable golden fails but still writes the actual image, which can be
    // reviewed before it becomes the golden.
    if (!expected.load(QString::fromStdString(goldenPath.string()))) {
        writeFailure(places, name, actual, nullptr, tolerance.channel);
        return ::testing::AssertionFailure() << "no golden image " << goldenPath
                                             << "; run with ZORIVA_UPDATE_GOLDENS=1 to create it";
    }
    // The loaded PNG may come back in another format, so it is converted too before pixels are
    // compared.
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    if (expected.size() != actual.size()) {
        writeFailure(places, name, actual, &expected, tolerance.channel);
        return ::testing::AssertionFailure() << name << ": size " << actual.width() << "x" << actual.height()
                                             << ", golden " << expected.width() << "x" << expected.height()
                                             << "; images in " << places.failures;
    }
    std::int64_t differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (channelDistance(actual.pixel(x, y), expected.pixel(x, y)) > tolerance.channel) ++differing;
        }
    }
    // The allowed count is the fraction times the pixel count; with the defaults and a 100 x 50
    // image that is 5e-4 * 5000 = 2.5, so 2 differing pixels pass and 3 fail.
    const double allowed = tolerance.differingFraction * double(expected.width()) * double(expected.height());
    if (double(differing) > allowed) {
        writeFailure(places, name, actual, &expected, tolerance.channel);
        return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ (at most "
                                             << std::floor(allowed) << " may); images in " << places.failures;
    }
    return ::testing::AssertionSuccess();
}

QImage render(QWidget& widget, int width) {
    // Polishing and activating the layout before sizing lets sizeHint and heightForWidth reflect
    // the style and the children.
    widget.ensurePolished();
    if (widget.layout() != nullptr) widget.layout()->activate();
    // A positive width gets either the height for that width or the hinted height; zero or a
    // negative width uses the whole size hint.
    if (width > 0 && widget.hasHeightForWidth()) {
        widget.resize(width, widget.heightForWidth(width));
    } else if (width > 0) {
        widget.resize(width, widget.sizeHint().height());
    } else {
        widget.resize(widget.sizeHint());
    }
    // Pending events such as layout requests and resizes are processed, so the grab shows the
    // final geometry.
    QApplication::processEvents();
    return widget.grab().toImage();
}

}  // namespace zoriva::testing
