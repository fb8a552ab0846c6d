// A text rasteriser and upload for tests of the text cache and the chrome:
// every character is half the font size wide, so expected layouts can be
// worked out by hand, and every call is counted.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/render/TextCache.hpp"
#include "zoriva/render/TextRasterizer.hpp"

namespace zoriva::testing {

// Metrics of the fake font, as fractions of the font size.
inline constexpr double fakeCharacterWidth = 0.5;
inline constexpr double fakeAscent = 0.8;
inline constexpr double fakeDescent = 0.2;
inline constexpr double fakeCapHeight = 0.7;
inline constexpr double fakeXHeight = 0.5;

struct FakeRasterizerLog {
    std::vector<std::string> rasterised;
    std::vector<TextStyle> styles;  // of each rasterised string
    int measured = 0;
    int purges = 0;
};

class FakeRasterizer final : public TextRasterizer {
public:
    explicit FakeRasterizer(std::shared_ptr<FakeRasterizerLog> log) : m_log(std::move(log)) {}

    std::optional<double> advance(std::string_view text, const TextStyle& style) override;
    std::optional<RasterisedText> rasterise(std::string_view text, const TextStyle& style) override;
    void purge() override { ++m_log->purges; }

private:
    std::shared_ptr<FakeRasterizerLog> m_log;
};

// A texture that remembers the string and mask it was made from.
struct FakeTexture final : TextTexture {
    FakeTexture(std::string text, TextMask mask) : text(std::move(text)), mask(std::move(mask)) {}
    std::string text;
    TextMask mask;
};

// A text cache over the fake rasteriser; `failUploads` makes every upload fail.
struct FakeText {
    FakeText();
    FakeText(const FakeText&) = delete;
    FakeText& operator=(const FakeText&) = delete;

    std::shared_ptr<FakeRasterizerLog> log = std::make_shared<FakeRasterizerLog>();
    bool failUploads = false;
    TextCache cache;
};

}  // namespace zoriva::testing
