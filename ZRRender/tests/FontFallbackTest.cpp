#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "zoriva/render/FreeTypeRasterizer.hpp"

namespace zoriva {
namespace {

// The file fontconfig picks for the monospace family: not Inter on any system.
std::string monospaceFile() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    std::string path;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

// Runs the test body with fontconfig seeing only the fonts beside `file`,
// then puts the system configuration back.
class WithoutInter : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string file = monospaceFile();
        ASSERT_FALSE(file.empty());
        m_system = FcConfigReference(nullptr);
        FcConfig* bare = FcConfigCreate();
        const std::string folder = std::filesystem::path(file).parent_path().string();
        ASSERT_TRUE(FcConfigAppFontAddDir(bare, reinterpret_cast<const FcChar8*>(folder.c_str())));
        ASSERT_TRUE(FcConfigSetCurrent(bare));
        FcConfigDestroy(bare);  // the current configuration holds it now
    }

    void TearDown() override {
        if (!m_system) return;
        FcConfigSetCurrent(m_system);
        FcConfigDestroy(m_system);
    }

private:
    FcConfig* m_system = nullptr;
};

TEST_F(WithoutInter, ProportionalTextFallsBackToAnotherFace) {
    FreeTypeRasterizer rasterizer;
    const auto text = rasterizer.rasterise("Zoriva", TextStyle::ofSize(100, TextStyle::Weight::semibold));
    ASSERT_TRUE(text);
    EXPECT_GT(text->metrics.advance, 0);
    // Inter's ascender is 2728 of 2816 units; the stand-in face has its own.
    EXPECT_GT(std::abs(text->metrics.ascent - 100.0 * 2728 / 2816), 0.5);
}

}  // namespace
}  // namespace zoriva
