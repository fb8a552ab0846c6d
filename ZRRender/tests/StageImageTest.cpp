// The slate, paused and panic frames and the chrome around tiles, against
// golden pictures kept in tests/golden (looked at by a person when made), and
// the words they draw against RenderStrings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "ImageFixture.hpp"
#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/render/FreeTypeRasterizer.hpp"
#include "zoriva/render/RenderFrame.hpp"

namespace zoriva::testing {
namespace {

// Every stage frame and golden picture uses this canvas size.
constexpr PixelSize canvas{640, 360};

// Passes everything to the FreeType rasteriser and notes each string it draws.
class RecordingRasterizer final : public TextRasterizer {
public:
    // The set is shared, so the test can still read it after the compositor takes ownership of the
    // rasteriser.
    explicit RecordingRasterizer(std::shared_ptr<std::set<std::string>> drawn) : m_drawn(std::move(drawn)) {}
    // Measuring is passed through without being recorded, so only strings that are rasterised
    // count as drawn.
    std::optional<double> advance(std::string_view text, const TextStyle& style) override {
        return m_inner.advance(text, style);
    }
    std::optional<RasterisedText> rasterise(std::string_view text, const TextStyle& style) override {
        // The string is recorded before delegating, so a rasterisation that then fails is still
        // noted.
        m_drawn->insert(std::string(text));
        return m_inner.rasterise(text, style);
    }
    void purge() override { m_inner.purge(); }

private:
    FreeTypeRasterizer m_inner;
    std::shared_ptr<std::set<std::string>> m_drawn;
};

// Squares of 16 pixels alternate between an opaque light colour and an opaque dark one. Both tiles
// that use it have twice their destination size, 800x450 onto 400x225 and 300x200 onto 150x100.
std::shared_ptr<MemorySurface> checker(std::int64_t width, std::int64_t height) {
    return surfaceOf(width, height, [](std::int64_t x, std::int64_t y) -> std::array<std::uint8_t, 4> {
        const bool on = ((x / 16) + (y / 16)) % 2 == 0;
        return on ? std::array<std::uint8_t, 4>{235, 225, 210, 255} : std::array<std::uint8_t, 4>{60, 50, 40, 255};
    });
}

RenderTile tileWith(RenderTile::Source source, Rect dst) {
    return {.source = std::move(source), .srcRect = {0, 0, 1, 1}, .dstRect = dst};
}

struct StageCase {
    const char* name;
    std::function<RenderFrame()> frame;
};

// With no slate given, the frame has no slate overlay, so only the tiles show.
RenderFrame stageFrame(std::vector<RenderTile> tiles, RenderSlate slate = slate::None{}) {
    return {.canvas = canvas, .background = ZRPalette::stage, .tiles = std::move(tiles), .slate = std::move(slate)};
}

// Each case name is used as both the golden file's base name and the test's name.
const StageCase stageCases[] = {
    {"ReadySlateWithCode", [] { return stageFrame({}, slate::Ready{"AB12"}); }},
    {"PausedSlate", [] { return stageFrame({}, slate::Paused{}); }},
    {"PanicSlate", [] { return stageFrame({}, slate::Panic{}); }},
    {"PlaceholderAndBlank",
     [] {
         auto placeholder = tileWith(tileSource::Placeholder{"Reconnecting"}, {20, 40, 290, 180});
         placeholder.cornerRadius = 12;
         auto blank = tileWith(tileSource::Blank{}, {330, 40, 290, 180});
         blank.cornerRadius = 12;
         blank.label = RenderLabel{.number = 2, .text = "Right", .color = ZRPalette::identity(1)};
         return stageFrame({placeholder, blank});
     }},
    {"GhostWithLabel",
     [] {
         auto ghost = tileWith(tileSource::Ghost{}, {120, 60, 400, 240});
         ghost.cornerRadius = 16;
         ghost.label = RenderLabel{.number = 3, .text = "Left", .color = ZRPalette::identity(2)};
         return stageFrame({ghost});
     }},
    {"FramedTilesWithShadowsAndChips",
     [] {
         // The fractional destination origin, 24.5 by 30.25, places this tile off the pixel grid.
         auto spotlight = tileWith(tileSource::Surface{checker(800, 450)}, {24.5, 30.25, 400, 225});
         spotlight.cornerRadius = 10;
         spotlight.frameColor = ZRPalette::identity(0);
         spotlight.shadowAlpha = 0.6f;
         spotlight.label = RenderLabel{.number = 1, .text = "Built-in Display", .color = ZRPalette::identity(0)};
         auto context = tileWith(tileSource::Surface{checker(300, 200)}, {450, 60, 150, 100});
         context.cornerRadius = 6;
         context.opacity = 0.5f;
         context.shadowAlpha = 0.6f;
         // This label has no text, so the chip shows only the number, and it sits in the
         // bottom-right corner instead of the default corner.
         context.label = RenderLabel{.number = 2, .color = ZRPalette::identity(3),
                                     .corner = RenderLabel::Corner::bottomRight};
         return stageFrame({spotlight, context});
     }},
};

class StagePictures : public ImageTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StagePictures, MatchTheirGoldenPicture) {
    const Image actual = readBack(compositor->renderAndWait(GetParam().frame()));
    const std::string golden = std::string(ZORIVA_RENDER_GOLDEN_DIR) + "/" + GetParam().name + ".png";
    const Image expected = readPng(golden);
    // An empty image from readPng is taken as a missing golden. The rendered picture is then
    // written under render-test-output so it can be inspected and kept, and the test fails.
    if (expected.bgra.empty()) {
        const auto folder = std::filesystem::current_path() / "render-test-output";
        std::filesystem::create_directories(folder);
        const std::string made = (folder / (testName() + ".actual.png")).string();
        writePng(made, actual);
        FAIL() << "no golden picture at " << golden << "; this run's picture is " << made;
    }
    // Channels may differ by up to 2 from the golden picture.
    EXPECT_TRUE(matches(actual, expected, 2, testName()));
}

INSTANTIATE_TEST_SUITE_P(Stage, StagePictures, ::testing::ValuesIn(stageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WordsCase {
    const char* name;
    RenderSlate slate;
    std::set<std::string> words;
};

TEST(StageWords, SlatesDrawExactlyTheWordsOfRenderStrings) {
    // Each field holds a distinct word, so every drawn string can be traced to the field it came
    // from.
    const RenderStrings strings{.brand = "Brand", .readyLine = "Set", .codeSeparator = " / ",
                                .pausedLine = "Held", .panicLine = "Away"};
    // The code is trimmed of surrounding spaces. It is drawn as its own string, after the ready
    // line joined with the separator. A code that is empty, or only spaces, leaves the ready line
    // alone.
    const WordsCase cases[] = {
        {"ready with a code", slate::Ready{"  AB12 "}, {"Brand", "Set / ", "AB12"}},
        {"ready with a blank code", slate::Ready{"   "}, {"Brand", "Set"}},
        {"ready", slate::Ready{}, {"Brand", "Set"}},
        {"paused", slate::Paused{}, {"Brand", "Held"}},
        {"panic", slate::Panic{}, {"Brand", "Away"}},
    };
    for (const WordsCase& c : cases) {
        auto drawn = std::make_shared<std::set<std::string>>();
        // Each case gets a fresh compositor and set, so strings from one case cannot leak into the
        // next.
        GlCompositor compositor(testContext(), std::make_unique<RecordingRasterizer>(drawn), std::nullopt);
        // Only the strings change. prescaleOnCpu is carried over from the compositor's current
        // settings.
        compositor.setSettings({.strings = strings, .prescaleOnCpu = compositor.settings().prescaleOnCpu});
        ASSERT_TRUE(compositor.renderAndWait(stageFrame({}, c.slate))) << c.name;
        EXPECT_EQ(*drawn, c.words) << c.name;
    }
}

// The tile's blank source draws just the hidden word, with no brand or slate line.
TEST(StageWords, ABlankTileShowsTheHiddenWord) {
    auto drawn = std::make_shared<std::set<std::string>>();
    GlCompositor compositor(testContext(), std::make_unique<RecordingRasterizer>(drawn), std::nullopt);
    compositor.setSettings({.strings = {.hiddenWord = "Private"}, .prescaleOnCpu = compositor.settings().prescaleOnCpu});
    ASSERT_TRUE(compositor.renderAndWait(stageFrame({tileWith(tileSource::Blank{}, {20, 20, 300, 200})})));
    EXPECT_EQ(*drawn, std::set<std::string>{"Private"});
}

// Whatever the tiles were, the panic frame is the same picture as a panic
// frame without any: not one pixel of a source reaches it.
TEST_F(ImageTest, PanicFrameHoldsNoPixelOfAnyTile) {
    // Magenta is far from any grey, so one leaked source pixel would fail the channel checks
    // below.
    const auto magenta = surfaceFrom(Image::filled(640, 360, {255, 0, 255, 255}));
    auto full = tileWith(tileSource::Surface{magenta}, {0, 0, 640, 360});
    auto small = tileWith(tileSource::Surface{magenta}, {40, 40, 100, 60});
    // The label text and the full shadow would also show up if the tile chrome were drawn over the
    // panic slate.
    small.label = RenderLabel{.number = 1, .text = "Secret", .color = ZRPalette::identity(0)};
    small.shadowAlpha = 1;
    const Image bare = readBack(compositor->renderAndWait(stageFrame({}, slate::Panic{})));
    const Image withTiles = readBack(compositor->renderAndWait(stageFrame({full, small}, slate::Panic{})));
    // A tolerance of 0 requires the panic frame with tiles to be identical to the one without.
    EXPECT_TRUE(matches(withTiles, bare, 0, testName()));
    // A use count of zero shows the compositor never touched the surface.
    EXPECT_EQ(magenta->useCount(), 0);
    for (std::int64_t y = 0; y < withTiles.height; ++y) {
        for (std::int64_t x = 0; x < withTiles.width; ++x) {
            const auto* p = withTiles.at(x, y);
            // Every pixel must be near grey: red and blue each stay within 32 of green.
            ASSERT_LT(std::abs(int(p[0]) - int(p[1])), 32) << x << "," << y;
            ASSERT_LT(std::abs(int(p[2]) - int(p[1])), 32) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace zoriva::testing
