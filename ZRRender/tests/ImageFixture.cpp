/*
 * Implements the image helpers the render tests share: building BGRA images and memory surfaces
 * from them, reading GlSurface pictures back, writing and reading PNGs with libpng, and comparing
 * two images channel by channel. All images use the tightly packed BGRA layout of Image, so bytes
 * copy straight between images, surfaces and PNG rows. ImageTest gives each test a fresh
 * compositor on one process-wide context. matches writes its PNGs only when some pixel is beyond
 * the tolerance.
 */
#include "ImageFixture.hpp"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace zoriva::testing {

Image Image::filled(std::int64_t width, std::int64_t height, std::array<std::uint8_t, 4> bgra) {
    // Sized width*height*4 up front, then every 4-byte pixel gets a copy of the given BGRA value.
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width * height * 4))};
    for (std::size_t i = 0; i < image.bgra.size(); i += 4) std::copy(bgra.begin(), bgra.end(), image.bgra.begin() + std::ptrdiff_t(i));
    return image;
}

std::shared_ptr<GlContext> testContext() {
    // Never destroyed: the driver stays loaded until the process ends, so the
    // leak checker can name what it finds.
    static const auto* context = [] {
        // Set before the context is made, so the driver sees it when it loads; the last argument
        // overwrites any value already in the environment.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        // The static is initialised once, on the first call, and the pointer is never deleted, so
        // the shared_ptr keeps the context alive to the end of the process.
        return new std::shared_ptr<GlContext>(GlContext::makeSurfaceless());
    }();
    return *context;
}

std::shared_ptr<MemorySurface> surfaceFrom(const Image& image) {
    auto surface = MemorySurface::make(image.width, image.height);
    // Copies the packed image bytes in order from the start of the surface's bytes, so the image
    // must hold its full width*height*4 bytes.
    std::copy(image.bgra.begin(), image.bgra.end(), surface->bytes().begin());
    return surface;
}

std::shared_ptr<MemorySurface> surfaceOf(
    std::int64_t width, std::int64_t height,
    const std::function<std::array<std::uint8_t, 4>(std::int64_t, std::int64_t)>& pixel) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width * height * 4))};
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const auto value = pixel(x, y);
            // Writes the four returned bytes as they are, so pixel must return them in BGRA order.
            std::copy(value.begin(), value.end(), image.at(x, y));
        }
    }
    return surfaceFrom(image);
}

Image readBack(const std::shared_ptr<Surface>& surface) {
    const auto* picture = dynamic_cast<const GlSurface*>(surface.get());
    // A default Image, 0x0 with no bytes, which matches reports as a size failure.
    if (!picture) return {};
    return {picture->width(), picture->height(), picture->readPixels()};
}

bool writePng(const std::string& path, const Image& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp to this setjmp, so a failure in any later png call lands
    // here too, frees both structs and closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Tells libpng the rows hold blue before red, so it swaps them into the RGBA order the file
    // declares; without it red and blue would trade places.
    png_set_bgr(png);
    for (std::int64_t y = 0; y < image.height; ++y) {
        // Row y starts at at(0, y) because rows have no padding; the const_cast only satisfies
        // libpng's non-const parameter.
        png_write_row(png, const_cast<png_bytep>(image.at(0, y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The fclose result is returned so a failed final flush still reports false.
    return std::fclose(file) == 0;
}

Image readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    // Set after the header is read, so libpng converts whatever the file holds into the BGRA
    // layout Image uses.
    png.format = PNG_FORMAT_BGRA;
    Image image{png.width, png.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
    // A row stride of 0 asks for packed rows; on failure an empty Image is returned, not the
    // partly filled one.
    if (!png_image_finish_read(&png, nullptr, image.bgra.data(), 0, nullptr)) return {};
    return image;
}

::testing::AssertionResult matches(const Image& actual, const Image& expected, int tolerance,
                                   const std::string& name) {
    // An empty actual fails even when expected is also 0x0, so a failed read never passes.
    if (actual.width != expected.width || actual.height != expected.height || actual.bgra.empty()) {
        return ::testing::AssertionFailure() << name << ": picture is " << actual.width << "x" << actual.height
                                             << " (" << actual.bgra.size() << " bytes), expected "
                                             << expected.width << "x" << expected.height;
    }
    Image difference = Image::filled(actual.width, actual.height, {0, 0, 0, 255});
    int worst = 0;
    std::int64_t worstX = 0, worstY = 0, mismatched = 0;
    for (std::int64_t y = 0; y < actual.height; ++y) {
        for (std::int64_t x = 0; x < actual.width; ++x) {
            int pixelWorst = 0;
            // The pixel's error is its largest difference in any of the four channels, alpha
            // included.
            for (int c = 0; c < 4; ++c) pixelWorst = std::max(pixelWorst, std::abs(int(actual.at(x, y)[c]) - int(expected.at(x, y)[c])));
            if (pixelWorst > tolerance) ++mismatched;
            // Scaled by 16 so small errors stay visible: a difference of 3 shows as 48, and 16 or
            // more saturates at 255.
            const auto shown = std::uint8_t(std::min(255, pixelWorst * 16));
            difference.at(x, y)[0] = difference.at(x, y)[1] = difference.at(x, y)[2] = shown;
            // Strictly greater keeps the first worst pixel in row order.
            if (pixelWorst > worst) {
                worst = pixelWorst;
                worstX = x;
                worstY = y;
            }
        }
    }
    if (mismatched == 0) return ::testing::AssertionSuccess();
    const std::filesystem::path folder = std::filesystem::current_path() / "render-test-output";
    std::filesystem::create_directories(folder);
    // The test name becomes the file stem, which is why testName turns '/' into '_'.
    const std::string stem = (folder / name).string();
    // Write failures are ignored; the failure message below is returned either way.
    writePng(stem + ".actual.png", actual);
    writePng(stem + ".expected.png", expected);
    writePng(stem + ".difference.png", difference);
    std::ostringstream where;
    const auto* a = actual.at(worstX, worstY);
    const auto* e = expected.at(worstX, worstY);
    where << name << ": " << mismatched << " pixels beyond " << tolerance << " levels; worst " << worst
          << " at (" << worstX << ", " << worstY << "): BGRA " << int(a[0]) << "," << int(a[1]) << ","
          << int(a[2]) << "," << int(a[3]) << " expected " << int(e[0]) << "," << int(e[1]) << ","
          << int(e[2]) << "," << int(e[3]) << "; images in " << stem << ".*.png";
    return ::testing::AssertionFailure() << where.str();
}

void ImageTest::SetUp() {
    context = testContext();
    // Each test gets its own compositor on the shared context, so compositor state does not carry
    // between tests.
    compositor = std::make_unique<GlCompositor>(context, nullptr, std::nullopt);
}

std::string ImageTest::testName() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // A parameterised test's name contains '/', which would otherwise make a subfolder in the
    // output path.
    for (char& c : name) if (c == '/') c = '_';
    return name;
}

}  // namespace zoriva::testing
