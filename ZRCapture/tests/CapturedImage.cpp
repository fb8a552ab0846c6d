/*
 * Test helpers that turn captured frames into 0xRRGGBB images, paint expected images, measure the
 * worst per-channel difference and write libpng files of a mismatch. Comparisons and PNG output
 * both work on this one pixel form.
 */
#include "CapturedImage.hpp"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "zoriva/capture/CaptureSurface.hpp"

namespace zoriva::testing {

Image Image::filled(std::int32_t width, std::int32_t height, std::uint32_t colour) {
    // The size is multiplied as size_t so large images do not overflow int.
    return {width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), colour)};
}

Image Image::of(const CapturedFrame& frame) {
    const auto* surface = dynamic_cast<const CaptureSurface*>(frame.surface.get());
    // A frame whose surface is not a CaptureSurface gives an empty 0x0 image.
    if (!surface) return {};
    Image image = filled(std::int32_t(surface->width()), std::int32_t(surface->height()), 0);
    const auto bytes = surface->bytes();
    for (std::size_t index = 0; index < image.pixels.size(); ++index) {
        // Bytes are read as packed rows, four per pixel in B, G, R, A order: bytes 10 20 30 FF
        // become 0x302010.
        const std::uint8_t* pixel = bytes.data() + index * 4;
        image.pixels[index] = std::uint32_t(pixel[2]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[0];
    }
    return image;
}

void Image::fill(const PixelRect& rect, std::uint32_t colour) {
    // Clipping to the image lets rectangles reach past the edges; one wholly outside paints
    // nothing.
    const auto inside = rect.intersection({0, 0, width, height});
    if (!inside) return;
    for (std::int32_t y = inside->y; y < inside->y + inside->height; ++y) {
        std::fill_n(pixels.begin() + std::ptrdiff_t(y) * width + inside->x, inside->width, colour);
    }
}

std::size_t Image::count(std::uint32_t colour) const { return std::size_t(std::count(pixels.begin(), pixels.end(), colour)); }

namespace {

int channelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    // Compares the blue, green and red bytes: 0x102030 against 0x0f2035 differ by 5, 0 and 1,
    // giving 5.
    for (int shift : {0, 8, 16}) largest = std::max(largest, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
    return largest;
}

}  // namespace

int largestDifference(const Image& actual, const Image& expected) {
    // 255 is the largest possible channel difference, so a size mismatch fails any tolerance.
    if (actual.width != expected.width || actual.height != expected.height) return 255;
    int largest = 0;
    for (std::size_t index = 0; index < actual.pixels.size(); ++index) {
        largest = std::max(largest, channelDifference(actual.pixels[index], expected.pixels[index]));
    }
    return largest;
}

void writePng(const std::string& path, const Image& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // A path that cannot be opened writes nothing and reports nothing.
    if (!file) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any later error, and the partly written file is then closed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of 8-bit RGB, three bytes per pixel, reused for every row.
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.at(x, y);
            row[std::size_t(x) * 3] = png_byte(pixel >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(pixel >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::string writeComparison(const std::string& name, const Image& actual, const Image& expected) {
    const std::filesystem::path folder = std::filesystem::current_path() / "capture-images";
    std::filesystem::create_directories(folder);
    writePng((folder / (name + "-actual.png")).string(), actual);
    writePng((folder / (name + "-expected.png")).string(), expected);
    // The difference image needs matching sizes; otherwise only the two originals are written.
    if (actual.width == expected.width && actual.height == expected.height) {
        Image difference = Image::filled(actual.width, actual.height, 0);
        for (std::size_t index = 0; index < actual.pixels.size(); ++index) {
            const int delta = channelDifference(actual.pixels[index], expected.pixels[index]);
            // Matching pixels are black. Others are red, with green rising four per unit of
            // difference: a difference of 10 gives 0xff2800, and 64 or more gives 0xffff00.
            difference.pixels[index] = delta == 0 ? 0 : 0xff0000u | std::uint32_t(std::min(255, delta * 4)) << 8;
        }
        writePng((folder / (name + "-difference.png")).string(), difference);
    }
    return folder.string();
}

}  // namespace zoriva::testing
