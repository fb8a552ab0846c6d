#include <gtest/gtest.h>

#include <cstdlib>

#include "ImageFixture.hpp"
#include "zoriva/render/Compositor.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/render/GlDiagnostics.hpp"
#include "zoriva/render/GlPrograms.hpp"

namespace zoriva::testing {
namespace {

TEST(GlContext, SurfacelessContextOffersWhatTheCompositorNeeds) {
    const auto context = testContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->platform(), GlContext::Platform::surfaceless);
    EXPECT_TRUE(context->makeCurrent());
    EXPECT_TRUE(context->isCurrent());
    EXPECT_FALSE(context->isLost());
    const GlCapabilities& caps = context->capabilities();
    EXPECT_TRUE(caps.isSufficient()) << caps.shortfall();
    EXPECT_FALSE(caps.renderer.empty());
    EXPECT_GE(caps.majorVersion * 10 + caps.minorVersion, 43);
    EXPECT_GE(caps.maxTextureSize, 16384);
    EXPECT_NE(context->eglDisplay(), nullptr);
    EXPECT_NE(context->eglContext(), nullptr);
}

// Surfaceless contexts share one EGL display; ending one must not end the
// others on it.
TEST(GlContext, AnotherContextEndingLeavesThisOneDrawing) {
    const auto context = testContext();
    GlContext::makeSurfaceless().reset();
    ASSERT_TRUE(context->makeCurrent());
    GlCompositor compositor(context, nullptr, std::nullopt);
    const RenderFrame frame{.canvas = {8, 8}, .background = RGBA::hex(0x336699), .tiles = {}};
    EXPECT_TRUE(compositor.renderAndWait(frame));
}

TEST(GlContext, ShortfallNamesWhatIsMissing) {
    GlCapabilities caps{.version = "3.3 (Core Profile)", .majorVersion = 3, .minorVersion = 3, .coreProfile = true,
                        .surfacelessContext = false, .textureView = true};
    EXPECT_FALSE(caps.isSufficient());
    EXPECT_EQ(caps.shortfall(),
              "OpenGL 4.3 core (the context offers 3.3 (Core Profile)), EGL_KHR_surfaceless_context");
}

TEST(GlContext, AnUnreachableXDisplayIsACreationError) {
    try {
        GlContext::makeOnX11(":4242");
        FAIL() << "made a context on a display that does not exist";
    } catch (const Compositor::CreationError& error) {
        EXPECT_STREQ(error.what(), "OpenGL is unavailable: the X display cannot be opened");
    }
}

TEST(GlPrograms, AllCompileAndLinkFromTheSource) {
    const auto context = testContext();
    ASSERT_TRUE(context->makeCurrent());
    GlPrograms programs(*context, std::nullopt);
    for (const auto program : {GlPrograms::shape, GlPrograms::shadow, GlPrograms::text}) {
        EXPECT_NE(programs[program], 0u) << int(program);
    }
    EXPECT_EQ(programs.origins().compiled, 6);  // and the unity tile: with its edge, without, and as a copy
    const ProgramVariant reduction{.space = FilterSpace::adaptive, .pairsX = 3, .pairsY = 16};
    const ProgramVariant sharpened{.unity = true, .sharpened = true};
    const std::uint32_t tile = programs(GlPrograms::tile, reduction);
    EXPECT_NE(tile, 0u);
    EXPECT_NE(programs(GlPrograms::tile, sharpened), 0u);
    EXPECT_NE(programs(GlPrograms::prescale, {.space = FilterSpace::linear, .pairsX = 2, .pairsY = 2}), 0u);
    EXPECT_NE(programs(GlPrograms::surround, {.surroundTaps = 4}), 0u);
    EXPECT_EQ(programs.origins().compiled, 10);
    EXPECT_EQ(programs(GlPrograms::tile, reduction), tile);  // kept, not built again
    EXPECT_EQ(programs.origins().compiled, 10);
    EXPECT_EQ(programs(GlPrograms::shape, reduction), 0u);  // the shape program has no variants
    EXPECT_EQ(programs.origins().loadedFromCache, 0);
}

// A built variant with at least the wanted pairs on each axis draws the same
// picture, so it stands in and nothing is compiled; one with fewer does not.
TEST(GlPrograms, ABuiltVariantWithMorePairsStandsIn) {
    const auto context = testContext();
    ASSERT_TRUE(context->makeCurrent());
    GlPrograms programs(*context, std::nullopt);
    const std::uint32_t wide = programs(GlPrograms::tile, {.pairsX = 3, .pairsY = 3});
    ASSERT_NE(wide, 0u);
    const auto compiled = programs.origins().compiled;
    EXPECT_EQ(programs(GlPrograms::tile, {.pairsX = 2, .pairsY = 3}), wide);
    EXPECT_EQ(programs(GlPrograms::tile, {.pairsX = 1, .pairsY = 1}), wide);
    EXPECT_EQ(programs.origins().compiled, compiled);
    EXPECT_NE(programs(GlPrograms::tile, {.pairsX = 4, .pairsY = 3}), wide);
    EXPECT_NE(programs(GlPrograms::tile, {.interior = true, .pairsX = 2, .pairsY = 2}), wide);
    EXPECT_EQ(programs.origins().compiled, compiled + 2);
}

// A variant that does not compile fails that frame's draw, not the process,
// and is not compiled again every frame.
TEST(GlPrograms, AVariantThatDoesNotBuildIsZeroOnce) {
    const auto context = testContext();
    ASSERT_TRUE(context->makeCurrent());
    GlPrograms programs(*context, std::nullopt);
    const auto before = programs.origins().compiled;
    const ProgramVariant broken{.pairsX = 0};  // an array of no elements
    EXPECT_EQ(programs(GlPrograms::tile, broken), 0u);
    EXPECT_EQ(programs(GlPrograms::tile, broken), 0u);
    EXPECT_EQ(programs.origins().compiled, before);
}

}  // namespace
}  // namespace zoriva::testing

namespace zoriva::testing {
namespace {

TEST(GlDiagnostics, WithoutAnXDisplayReportTheSurfacelessContext) {
    testContext();  // the shader cache is off for this process
    unsetenv("DISPLAY");
    const GlDiagnostics diagnostics = GlDiagnostics::probe();
    ASSERT_TRUE(diagnostics.capabilities) << diagnostics.error;
    EXPECT_EQ(diagnostics.platform, GlContext::Platform::surfaceless);
    EXPECT_EQ(diagnostics.capabilities->renderer, testContext()->capabilities().renderer);
    EXPECT_TRUE(diagnostics.capabilities->isSufficient());
    EXPECT_TRUE(diagnostics.error.empty());
}

}  // namespace
}  // namespace zoriva::testing
