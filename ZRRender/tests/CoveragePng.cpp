/*
 * Writes a TextMask's coverage bytes to disk as an 8-bit greyscale PNG through libpng, and picks a
 * folder for each test's images. writeGreyPng checks the mask's size before it opens any file. It
 * hands back false on every failure. imageFolder derives the folder from the running test's name
 * and creates it.
 */
#include "CoveragePng.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>

namespace zoriva::testing {

namespace {

// Lets the unique_ptr close the file on every return path, including the error return after
// setjmp.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool writeGreyPng(const std::filesystem::path& path, const TextMask& image) {
    // Rejects zero or negative sizes and any buffer whose length is not width times height: a 4 x
    // 2 mask needs exactly 8 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.coverage.size() != std::size_t(image.width * image.height)) {
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file{std::fopen(path.c_str(), "wb")};
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is made only when png exists, so the single null check below covers both
    // allocation failures.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports write errors by jumping back here with a nonzero result; both structs are
    // freed and the deleter closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int64_t row = 0; row < image.height; ++row) {
        // Coverage is row-major with one byte per pixel, so with width 4, row 1 starts at byte 4.
        png_write_row(png, image.coverage.data() + row * image.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::filesystem::path imageFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Gives "Suite.Test", or "images" when no test is running.
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "images";
    // Parameterised test names contain '/', which would otherwise open nested folders.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const auto folder = std::filesystem::current_path() / "render-images" / name;
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace zoriva::testing
