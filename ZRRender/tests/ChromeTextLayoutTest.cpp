/*
 * Sets the chrome's text with a real FreeType rasterizer and checks where each text draw's ink
 * lands on the canvas. The fixture's TextCache wraps every rasterized mask in a HeldMask, so
 * `inkOn` can cast a draw's texture back to its mask. It then bounds the nonzero coverage and
 * offsets that box by the quad's origin. Tests build a Chrome through `chrome()`, which keeps it
 * so that TearDown can write a grey picture of it when the test has failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "CoveragePng.hpp"
#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/render/Chrome.hpp"
#include "zoriva/render/FreeTypeRasterizer.hpp"

// The chrome's text set in the real fonts and laid onto a canvas the way the
// text program draws it (each mask 1:1 at its quad), then checked for where
// the ink lands.

namespace zoriva {
namespace {

// Keeps the mask on the CPU so tests read coverage directly; the fixture's cache factory makes
// only these.
struct HeldMask final : TextTexture {
    explicit HeldMask(TextMask mask) : mask(std::move(mask)) {}
    TextMask mask;
};

struct Box {
    // right and bottom start at -1, so a default box is empty (right < left).
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    // Each pixel spans [x, x+1), so a box from column 10 to 13 has its centre at 12.
    double centreX() const { return double(left + right + 1) / 2; }
    double centreY() const { return double(top + bottom + 1) / 2; }
};

// The ink of one text draw on the canvas.
Box inkOn(const Draw& draw) {
    // The static_cast holds only because every text texture came from the fixture's factory;
    // std::get throws if the draw is not text.
    const auto& mask = static_cast<const HeldMask&>(*std::get<draw::Text>(draw.kind).texture).mask;
    // Starts inverted so the first inked pixel sets all four edges; a blank mask stays inverted.
    Box box{mask.width, mask.height, -1, -1};
    for (std::int64_t y = 0; y < mask.height; ++y) {
        for (std::int64_t x = 0; x < mask.width; ++x) {
            if (mask.at(x, y) == 0) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y)};
        }
    }
    // Converting to int64 truncates toward zero, dropping any fraction of the quad's origin.
    const auto dx = std::int64_t(draw.uniforms.quad[0]);
    const auto dy = std::int64_t(draw.uniforms.quad[1]);
    return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

// Text coverage times opacity, composited over the shapes' grey fills.
TextMask picture(const Chrome& chrome) {
    // A single-channel grey canvas, cleared to black.
    TextMask canvas{chrome.canvas.width, chrome.canvas.height, {}};
    canvas.coverage.assign(std::size_t(canvas.width * canvas.height), 0);
    const auto paint = [&](std::int64_t x, std::int64_t y, double value, double alpha) {
        // Pixels outside the canvas are dropped.
        if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
        auto& pixel = canvas.coverage[std::size_t(y * canvas.width + x)];
        // Source-over in grey: value 1 at alpha 0.5 over 0 gives lround(127.5) = 128.
        pixel = std::uint8_t(std::lround(value * 255 * alpha + pixel * (1 - alpha)));
    };
    for (const Draw& draw : chrome.draws) {
        const auto& u = draw.uniforms;
        // Both text and shapes are placed at the floor of the shape rectangle's origin, whereas
        // inkOn uses the quad.
        const auto x0 = std::int64_t(std::floor(u.shape[0]));
        const auto y0 = std::int64_t(std::floor(u.shape[1]));
        std::visit(Overloaded{[&](const draw::Text& text) {
                                  const auto& mask = static_cast<const HeldMask&>(*text.texture).mask;
                                  for (std::int64_t y = 0; y < mask.height; ++y) {
                                      for (std::int64_t x = 0; x < mask.width; ++x) {
                                          // The green channel stands for grey, and coverage is
                                          // scaled by the draw's opacity.
                                          paint(x0 + x, y0 + y, u.color[1],
                                                mask.at(x, y) / 255.0 * u.misc[1]);
                                      }
                                  }
                              },
                              [&](const draw::Shape&) {
                                  for (std::int64_t y = 0; y < std::int64_t(u.shape[3]); ++y) {
                                      for (std::int64_t x = 0; x < std::int64_t(u.shape[2]); ++x) {
                                          // Alpha is opacity times colour alpha, over whole pixels
                                          // of the truncated width and height.
                                          paint(x0 + x, y0 + y, u.color[1], u.misc[1] * u.color[3]);
                                      }
                                  }
                              },
                              [](const auto&) {}},
                   draw.kind);
    }
    return canvas;
}

class ChromeTextLayout : public ::testing::Test {
protected:
    void TearDown() override {
        // Writes only when the test failed and a chrome was made.
        if (!HasFailure() || !m_chrome) return;
        const auto path = testing::imageFolder() / "picture.png";
        if (testing::writeGreyPng(path, picture(*m_chrome))) std::cerr << "Picture written to " << path << '\n';
    }

    Chrome& chrome(PixelSize canvas) {
        // Each call replaces the previous chrome, so a reference from an earlier call must not be
        // used after the next one.
        m_chrome = std::make_unique<Chrome>(canvas, text);
        return *m_chrome;
    }

    TextCache text{std::make_unique<FreeTypeRasterizer>(), [](const TextMask& mask) {
                       return std::make_shared<HeldMask>(mask);
                   }};

private:
    std::unique_ptr<Chrome> m_chrome;
};

TEST_F(ChromeTextLayout, SlateBrandAndLineSitOnTheirBaselinesCentred) {
    // Three canvas sizes, so the positions are checked as they scale with `unit`.
    for (const PixelSize canvas : {PixelSize::p1080, PixelSize::p2160, PixelSize{1280, 720}}) {
        Chrome& slate = chrome(canvas);
        slate.slate(slate::Ready{" AB12 "});
        // Draws 1 to 3 are read as the brand, the ready word and the code.
        ASSERT_EQ(slate.draws.size(), 4u) << canvas;
        const double unit = slate.unit;
        const double middle = double(canvas.width) / 2;
        const Box brand = inkOn(slate.draws[1]);
        const Box ready = inkOn(slate.draws[2]);
        const Box code = inkOn(slate.draws[3]);

        // "Zoriva" stands on its baseline; its round letters overshoot by about
        // a pixel per unit.
        const auto brandBaseline = std::int64_t(std::round(double(canvas.height) / 2 - std::round(28 * unit)));
        // If unit were 1 at 1080p, the baseline is 540 - 28 = 512 and the brand's bottom row must
        // lie in 511..512.
        EXPECT_GE(brand.bottom, brandBaseline - 1) << canvas;
        EXPECT_LE(brand.bottom, brandBaseline + std::int64_t(std::ceil(unit)) - 1) << canvas;
        EXPECT_NEAR(brand.centreX(), middle, 3 * unit) << canvas;

        // "AB12" has flat feet exactly on the line's baseline.
        const auto lineBaseline = std::int64_t(std::round(double(canvas.height) / 2 + std::round(36 * unit)));
        // The bottom inked row sits directly above the baseline row.
        EXPECT_EQ(code.bottom, lineBaseline - 1) << canvas;
        EXPECT_LT(ready.right, code.left) << canvas;
        // The span from the ready word's left to the code's right is centred as one line.
        EXPECT_NEAR(double(ready.left + code.right + 1) / 2, middle, 4 * unit) << canvas;
    }
}

TEST_F(ChromeTextLayout, ChipTextIsCentredOnTheChip) {
    Chrome& chrome = this->chrome(PixelSize::p1080);
    chrome.label({2, "DELL U2720Q", ZRPalette::identity(0), 1, RenderLabel::Corner::topLeft},
                 {100, 100, 640, 360}, 1);
    ASSERT_EQ(chrome.draws.size(), 3u);
    const auto& chip = chrome.draws[0].uniforms.shape;
    // The shape is read as x, y, width, height, so its middle line is y + height / 2.
    const double chipCentreY = chip[1] + chip[3] / 2;
    const Box number = inkOn(chrome.draws[1]);
    const Box name = inkOn(chrome.draws[2]);
    // Figures and capitals are cap-height tall with flat feet: centred on the chip's middle line.
    EXPECT_NEAR(number.centreY(), chipCentreY, 1);
    EXPECT_NEAR(name.centreY(), chipCentreY, 1);
    // The number part is taken as the first 36 pixels of the chip, centred at x + 18.
    EXPECT_NEAR(number.centreX(), chip[0] + 18, 1.5);
    // The name starts a gap of 10 after the 36-pixel number part (plus its side bearing).
    EXPECT_NEAR(double(name.left), chip[0] + 36 + 10, 2);
    // The name must end at least 12 pixels before the chip's right edge.
    EXPECT_LE(double(name.right), chip[0] + chip[2] - 12);
}

TEST_F(ChromeTextLayout, StandInWordIsCentredOnTheTile) {
    Chrome& chrome = this->chrome(PixelSize::p1080);
    RenderTile tile;
    tile.dstRect = {300, 200, 640, 360};
    chrome.standIn(tile, true, "HIDDEN", false);
    ASSERT_EQ(chrome.draws.size(), 3u);
    const Box word = inkOn(chrome.draws[2]);
    // The tile {300, 200, 640, 360} has its centre at (620, 380).
    EXPECT_NEAR(word.centreX(), 620, 1.5);
    EXPECT_NEAR(word.centreY(), 380, 1);
}

}  // namespace
}  // namespace zoriva
