/*
 * Compares a captured frame with an expected image pixel by pixel and writes images as 8-bit RGB
 * PNG files through libpng. Pixels travel as 0xRRGGBB values: channel pulls out one byte, and
 * difference builds a pixel of per-channel absolute differences that both the mismatch count and
 * the difference image use. writePng asks a callback for every pixel, so actual frames, expected
 * images and difference images share one encoder.
 */
#include "zoriva/x11/testing/FrameImages.hpp"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace zoriva::x11::testing {

namespace {

int channel(std::uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// Each channel is subtracted on its own, so no borrow crosses channels: 0x102030 against 0x0F2840
// gives 0x010810.
std::uint32_t difference(std::uint32_t a, std::uint32_t b) {
    std::uint32_t result = 0;
    for (const int shift : {16, 8, 0}) result |= std::uint32_t(std::abs(channel(a, shift) - channel(b, shift))) << shift;
    return result;
}

void writePng(const std::string& path, std::int32_t width, std::int32_t height, const ExpectedPixel& pixel) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A failed info allocation and any later libpng error both end here, since libpng reports
    // errors by jumping back to this setjmp; the structures and the file are released before the
    // throw.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("cannot encode " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer of width × 3 bytes is reused for every row.
    std::vector<png_byte> row(std::size_t(width) * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t rgb = pixel(x, y);
            row[std::size_t(x) * 3] = png_byte(channel(rgb, 16));
            row[std::size_t(x) * 3 + 1] = png_byte(channel(rgb, 8));
            row[std::size_t(x) * 3 + 2] = png_byte(channel(rgb, 0));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::string temporaryDirectory() {
    const char* directory = std::getenv("TEST_TMPDIR");
    if (directory == nullptr) directory = std::getenv("TMPDIR");
    // The trailing slash lets callers append a file stem directly.
    return std::string(directory != nullptr ? directory : "/tmp") + "/";
}

}  // namespace

// Counts a pixel when any one channel differs by more than tolerance, so a tolerance of 0 demands
// exact matches. The loops run over the actual frame's size, so expected must answer for every
// coordinate in it.
std::int64_t mismatchedPixels(const SharedFrame& actual, const ExpectedPixel& expected, int tolerance) {
    std::int64_t mismatched = 0;
    for (std::int32_t y = 0; y < actual.height; ++y) {
        for (std::int32_t x = 0; x < actual.width; ++x) {
            const std::uint32_t off = difference(actual.rgb(x, y), expected(x, y));
            if (channel(off, 16) > tolerance || channel(off, 8) > tolerance || channel(off, 0) > tolerance) ++mismatched;
        }
    }
    return mismatched;
}

void writeFramePng(const std::string& path, const SharedFrame& frame) {
    writePng(path, frame.width, frame.height, [&](auto x, auto y) { return frame.rgb(x, y); });
}

// All three images take the actual frame's size and share the returned path prefix, with -actual,
// -expected and -difference suffixes.
std::string writeComparisonPngs(const std::string& stem, const SharedFrame& actual, const ExpectedPixel& expected) {
    const std::string path = temporaryDirectory() + stem;
    writePng(path + "-actual.png", actual.width, actual.height, [&](auto x, auto y) { return actual.rgb(x, y); });
    writePng(path + "-expected.png", actual.width, actual.height, expected);
    writePng(path + "-difference.png", actual.width, actual.height,
             [&](auto x, auto y) { return difference(actual.rgb(x, y), expected(x, y)); });
    return path;
}

}  // namespace zoriva::x11::testing
