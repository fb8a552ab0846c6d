#include "zoriva/render/Chrome.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "Utf8Text.hpp"
#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/foundation/ZRPalette.hpp"

namespace zoriva {

namespace {

using Vec4 = QuadUniforms::Vec4;
using Weight = TextStyle::Weight;
using Family = TextStyle::Family;

// Anything at or below this strength is invisible. Opacities are 32-bit
// floats and are compared as such.
constexpr float visible = 0.002f;

Vec4 vec(const RGBA& c) { return {c.r, c.g, c.b, c.a}; }

Vec4 vec(const Rect& r) {
    return {float(r.x), float(r.y), float(r.width), float(r.height)};
}

// Moves every side outward by `by`; a negative value shrinks the rectangle, as the shadow hole
// does.
Rect grown(const Rect& r, double by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// The smallest rectangle on whole pixels that holds `r`.
Rect enclosing(const Rect& r) {
    // Floors the near edges and ceils the far ones. Example: {0.5, 0.5, 2, 2} becomes {0, 0, 3,
    // 3}.
    const double left = std::floor(r.minX());
    const double top = std::floor(r.minY());
    return {left, top, std::ceil(r.maxX()) - left, std::ceil(r.maxY()) - top};
}

// The largest rectangle on whole pixels inside `r`, or none.
std::optional<Rect> enclosed(const Rect& r) {
    // Ceils the near edges and floors the far ones. Example: {0.5, 0.5, 2, 2} becomes {1, 1, 1,
    // 1}; a rectangle narrower than one whole pixel gives none.
    const double left = std::ceil(r.minX());
    const double top = std::ceil(r.minY());
    const double right = std::floor(r.maxX());
    const double bottom = std::floor(r.maxY());
    if (!(right > left && bottom > top)) return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

// `area` less `hole` (which lies inside it): full-width strips above and
// below, and the strips beside the hole at its height; empty ones left out.
std::vector<Rect> bandsAround(const Rect& area, const Rect& hole) {
    // The four candidates tile the area outside the hole without overlapping, so no pixel of the
    // shadow is blended twice.
    const Rect candidates[] = {
        {area.minX(), area.minY(), area.width, hole.minY() - area.minY()},
        {area.minX(), hole.maxY(), area.width, area.maxY() - hole.maxY()},
        {area.minX(), hole.minY(), hole.minX() - area.minX(), hole.height},
        {hole.maxX(), hole.minY(), area.maxX() - hole.maxX(), hole.height},
    };
    std::vector<Rect> bands;
    for (const Rect& band : candidates) {
        if (band.width > 0 && band.height > 0) bands.push_back(band);
    }
    return bands;
}

bool isGhost(const RenderTile& tile) { return std::holds_alternative<tileSource::Ghost>(tile.source); }

}  // namespace

// `unit` is canvas pixels per nominal pixel, so a 2160-high canvas gives 2 and a 720-high one
// about 0.67.
Chrome::Chrome(PixelSize canvas, TextCache& text, RenderStrings strings,
               std::optional<RGBA> tileOutline)
    : canvas(canvas),
      unit(double(canvas.height) / 1080),
      text(text),
      strings(std::move(strings)),
      tileOutline(tileOutline) {
    draws.reserve(32);
}

// Rounds the scaled size to a whole pixel and never goes below `minimum`. Example: px(2, 2) on a
// 720-high canvas is round(1.33) = 1, raised to 2.
double Chrome::px(double nominal, double minimum) const {
    return std::max(std::round(nominal * unit), minimum);
}

TextStyle Chrome::styleOfSize(double nominal, Weight weight, Family family,
                              std::int64_t tracking) const {
    return TextStyle::ofSize(nominal * unit, weight, family, tracking);
}

// The quad extends one pixel past the shape on each side, leaving room for the antialiased edge.
// The canvas reciprocals are zero for a zero side, so no division by zero reaches the uniforms.
QuadUniforms Chrome::baseUniforms(const Rect& shape, double radius, double opacity) const {
    const auto w = float(canvas.width);
    const auto h = float(canvas.height);
    QuadUniforms u;
    u.quad = vec(grown(shape, 1));
    u.shape = vec(shape);
    u.canvas = {w, h, w > 0 ? 1 / w : 0, h > 0 ? 1 / h : 0};
    u.misc = {float(radius), float(opacity), draw::shapeSolid, 0};
    return u;
}

// The hairline is round(unit) wide but at least 1, and the quad grows past it: by 2 when the width
// is 1 or less, otherwise by width + 1 (a unit of 2 gives width 2 and a growth of 3). The quad is
// always rebuilt around the tile's dstRect.
QuadUniforms Chrome::withTileEdge(QuadUniforms u, const RenderTile& tile, bool hairline) const {
    double grow = 1;
    if (hairline && tileOutline && tileOutline->a > 0) {
        const double roundedUnit = std::round(unit);
        u.hairColor = vec(*tileOutline);
        u.misc2[3] = float(std::max(roundedUnit, 1.0));
        grow = roundedUnit <= 1 ? 2 : roundedUnit + 1;
    }
    if (tile.frameColor && tile.frameColor->a > 0) {
        u.frameColor = vec(*tile.frameColor);
        u.misc2[2] = float(px(4, 2));
    }
    u.quad = vec(grown(tile.dstRect, grow));
    return u;
}

void Chrome::shape(const QuadUniforms& uniforms) { draws.push_back({draw::Shape{}, uniforms}); }

void Chrome::shadow(const RenderTile& under) {
    // A shadowAlpha that is not positive gives strength 0. Otherwise it is capped at 1, scaled by
    // the tile's opacity and capped again; a NaN fails the visibility test and draws nothing.
    const float strength =
        under.shadowAlpha > 0 ? std::min(std::min(under.shadowAlpha, 1.0f) * under.opacity, 1.0f) : 0;
    if (!(strength > visible)) return;
    const Rect& tile = under.dstRect;
    const Rect cast{tile.x, tile.y + px(10), tile.width, tile.height};
    const double sigma = std::max(18 * unit, 8.0);
    const double radius =
        std::clamp(double(under.cornerRadius), 0.0, std::min(tile.width, tile.height) / 2);
    // The blur reaches three sigma past the cast rectangle. It is snapped to whole pixels and
    // clipped to the canvas. On a 1080-high canvas, sigma is 18, so the area grows 54 pixels on
    // each side.
    const auto area = enclosing(grown(cast, std::ceil(3 * sigma)))
                          .intersection({0, 0, double(canvas.width), double(canvas.height)});
    if (!area) return;

    std::vector<Rect> bands{*area};
    // A fully opaque tile that is not a ghost covers the shadow under it, so that part is skipped.
    // The hole is the tile shrunk by its radius plus one, which keeps the shadow under the rounded
    // corners and the antialiased edge.
    if (under.opacity >= 1 && !isGhost(under)) {
        const auto hole = enclosed(grown(tile, -(radius + 1)));
        const auto visibleHole = hole ? hole->intersection(*area) : std::nullopt;
        if (visibleHole) bands = bandsAround(*area, *visibleHole);
    }
    // The shadow shape is the cast rectangle in every band; only the quad changes, so the bands
    // together give the same pixels as one quad over the whole area.
    QuadUniforms u = baseUniforms(cast, radius, strength);
    u.misc2[0] = float(sigma);
    u.color = {0, 0, 0, 1};
    for (const Rect& band : bands) {
        u.quad = vec(band);
        draws.push_back({draw::Shadow{}, u});
    }
}

void Chrome::unavailable(const RenderTile& tile) {
    QuadUniforms u = withTileEdge(baseUniforms(tile.dstRect, tile.cornerRadius, tile.opacity), tile, true);
    u.color = vec(ZRPalette::stageRaised);
    shape(u);
}

// Hatched panels switch the shape to the hatch pattern, with its two parameters px(24) and px(2,
// 2) in misc2.
void Chrome::standIn(const RenderTile& tile, bool hatched, std::string_view word, bool truncatable) {
    QuadUniforms panel =
        withTileEdge(baseUniforms(tile.dstRect, tile.cornerRadius, tile.opacity), tile, true);
    panel.color = vec(ZRPalette::stageRaised);
    if (hatched) {
        panel.misc[2] = draw::shapeHatch;
        panel.color2 = vec(ZRPalette::stageLine);
        panel.misc2[0] = float(px(24));
        panel.misc2[1] = float(px(2, 2));
    }
    shape(panel);

    const TextStyle style = styleOfSize(22, Weight::medium);
    // The room for the word is the tile width less a px(10) margin and the pill's px(14) padding
    // on each side. A truncatable word is shortened with an ellipsis and needs at least two
    // characters left; any other word is shown whole or not at all.
    const double available = tile.dstRect.width - 2 * px(10) - 2 * px(14);
    const auto entry = truncatable ? text.entry(word, style, available, 2) : text.entry(word, style);
    if (entry && entry->advance <= available) pill(tile, *entry, hatched);
}

// The pill behind a stand-in's word, centred on the tile; the word is drawn
// only when the pill keeps clear of the tile's top and bottom (and its label).
void Chrome::pill(const RenderTile& tile, const TextCache::Entry& word, bool hatched) {
    const Rect& r = tile.dstRect;
    // The pill is the word's ceiled advance plus its padding, centred on the tile and rounded to
    // whole pixels.
    const double width = 2 * px(14) + std::ceil(word.advance);
    const double height = px(44);
    const Rect pill{std::round(r.x + r.width / 2 - width / 2),
                    std::round(r.y + r.height / 2 - height / 2), width, height};

    double top = px(10);
    double bottom = px(10);
    // The room a corner label takes (px(8) plus the chip's inset and height, compact below
    // px(160)) matches chipMetrics and applies only from its px(80) width threshold. It replaces
    // the margin on the label's side.
    if (tile.label && r.width >= px(80)) {
        const bool compact = r.width < px(160);
        const double labelRoom = px(8) + px(compact ? 10 : 16) + px(compact ? 28 : 36);
        const auto corner = tile.label->corner;
        const bool labelOnTop =
            corner == RenderLabel::Corner::topLeft || corner == RenderLabel::Corner::topRight;
        (labelOnTop ? top : bottom) = labelRoom;
    }
    // If the pill would cut into either margin, neither the pill nor the word is drawn.
    if (pill.minY() < r.minY() + top || pill.maxY() > r.maxY() - bottom) return;

    // Only hatched panels get the pill's solid backing; on a plain panel the word sits directly on
    // the panel.
    if (hatched) {
        QuadUniforms u = baseUniforms(pill, px(8), tile.opacity);
        u.color = vec(ZRPalette::stageRaised);
        shape(u);
    }
    // The word is centred on the tile's exact centre, not on the pill's rounded position, so the
    // two can differ by up to half a pixel.
    centred(word, {r.x + r.width / 2, r.y + r.height / 2}, ZRPalette::stageInkMuted, tile.opacity);
}

void Chrome::ghost(const RenderTile& tile) {
    // The outline colour comes from the label if there is one, otherwise from the frame colour,
    // otherwise muted ink. The fill is translucent at 0.85, and the outline is drawn at 0.7 alpha
    // with a px(2, 2) border.
    const RGBA outline = tile.label       ? tile.label->color
                         : tile.frameColor ? *tile.frameColor
                                           : ZRPalette::stageInkMuted;
    QuadUniforms u = baseUniforms(tile.dstRect, tile.cornerRadius, tile.opacity);
    u.color = vec(ZRPalette::stageRaised.withAlpha(0.85f));
    u.color2 = vec(outline.withAlpha(0.7f));
    u.misc[3] = float(px(2, 2));
    shape(u);
    if (tile.label) ghostChip(tile, *tile.label, outline);
}

void Chrome::ghostChip(const RenderTile& tile, const RenderLabel& label, RGBA outline) {
    const Rect& r = tile.dstRect;
    const float opacity = label.opacity * tile.opacity;
    // A tile narrower than px(80), or a chip that would not be visible, gets no number chip.
    if (r.width < px(80) || !(opacity > visible)) return;
    const auto number = text.entry(std::to_string(label.number), styleOfSize(17, Weight::semibold));
    if (!number) return;
    const double height = px(28);
    // The chip is never narrower than it is tall, so a one-digit number sits in a square. It also
    // needs a px(10) margin on every side within the tile.
    const double width = std::max(height, 2 * px(8) + std::ceil(number->advance));
    const double margin = px(10);
    if (width + 2 * margin > r.width || height + 2 * margin > r.height) return;

    const Rect chip{std::round(r.x + r.width / 2 - width / 2),
                    std::round(r.y + r.height / 2 - height / 2), width, height};
    QuadUniforms u = baseUniforms(chip, px(7), opacity);
    u.color = vec(ZRPalette::stage);
    u.color2 = vec(outline.withAlpha(0.7f));
    u.misc[3] = float(px(2, 2));
    shape(u);
    centred(*number, {chip.x + width / 2, chip.y + height / 2}, ZRPalette::stageInk, 0.85 * opacity);
}

std::optional<Chrome::ChipMetrics> Chrome::chipMetrics(double tileWidth) const {
    // The negated test also rejects a NaN width. The fields are, in order: chip height, corner
    // radius, border, number size, inset, padding and whether the name is shown. Only tiles of at
    // least px(160) get the larger chip with the name.
    if (!(tileWidth >= px(80))) return std::nullopt;
    if (tileWidth < px(160)) return ChipMetrics{px(28), px(7), px(2, 2), px(17), px(10), px(8), false};
    return ChipMetrics{px(36), px(9), px(3, 2), px(22), px(16), px(10), true};
}

void Chrome::label(const RenderLabel& label, const Rect& tile, float tileOpacity) {
    const float opacity = label.opacity * tileOpacity;
    const auto m = chipMetrics(tile.width);
    if (!(opacity > visible) || !m) return;
    // numberSize has already been scaled by px, so it goes to ofSize directly rather than through
    // styleOfSize, which would scale it a second time.
    const auto number = text.entry(std::to_string(label.number),
                                   TextStyle::ofSize(m->numberSize, Weight::semibold));
    if (!number) return;
    const double numberWidth = std::max(m->chipHeight, 2 * m->padding + std::ceil(number->advance));
    // The number part has to fit between the insets across the tile, and the chip plus its inset
    // plus px(4) has to fit down it.
    if (tile.width < 2 * m->inset + numberWidth || tile.height < m->chipHeight + m->inset + px(4)) {
        return;
    }

    const double gap = px(10);
    std::optional<TextCache::Entry> name;
    if (m->showsName && label.text && !label.text->empty()) {
        // The name's room is the tile width between the insets, capped at px(320), less the number
        // part, the gap and a px(12) end padding. The name is shortened with an ellipsis and is
        // dropped when fewer than two characters would remain.
        const double room = std::min(tile.width - 2 * m->inset, px(320)) - numberWidth - gap - px(12);
        name = text.entry(*label.text, styleOfSize(20, Weight::medium), room, 2);
    }
    const double chipWidth = name ? numberWidth + gap + std::ceil(name->advance) + px(12) : numberWidth;

    const bool right = label.corner == RenderLabel::Corner::topRight ||
                       label.corner == RenderLabel::Corner::bottomRight;
    const bool bottom = label.corner == RenderLabel::Corner::bottomLeft ||
                        label.corner == RenderLabel::Corner::bottomRight;
    // The chip's outer edge sits at the rounded inset from the chosen corner, and the chip extends
    // inward from there.
    const Rect chip{right ? std::round(tile.maxX() - m->inset) - chipWidth
                          : std::round(tile.minX() + m->inset),
                    bottom ? std::round(tile.maxY() - m->inset) - m->chipHeight
                           : std::round(tile.minY() + m->inset),
                    chipWidth, m->chipHeight};

    QuadUniforms u = baseUniforms(chip, m->cornerRadius, opacity);
    u.color = vec(ZRPalette::stage);
    u.color2 = vec(label.color);
    u.misc[3] = float(m->borderWidth);
    shape(u);
    const double centreY = chip.y + chip.height / 2;
    centred(*number, {chip.x + numberWidth / 2, centreY}, ZRPalette::stageInk, opacity);
    if (name) {
        // The name's baseline is placed half its cap height below the chip's centre, so capitals
        // look vertically centred. It is drawn at 0.85 of the chip's opacity.
        textAt(*name, chip.x + numberWidth + gap, std::round(centreY + name->capHeight / 2),
               ZRPalette::stageInk, 0.85 * opacity);
    }
}

void Chrome::centred(const TextCache::Entry& entry, Point at, RGBA color, double opacity) {
    // Centres the cap height on at.y. Example: at.y 100 and cap height 15 give a baseline of
    // round(107.5) = 108.
    const double baselineY = std::round(at.y + entry.capHeight / 2);
    textAt(entry, at.x - entry.advance / 2, baselineY, color, opacity);
}

// Places the mask so the pen lands at (penX, baselineY), on whole pixels.
void Chrome::textAt(const TextCache::Entry& entry, double penX, double baselineY, RGBA color,
                    double opacity) {
    // The mask's top-left is the pen minus the entry's origin and baseline, rounded, so glyphs
    // land on whole pixels. The quad is exactly the mask, because the mask already carries its own
    // antialiasing margin.
    const Rect mask{std::round(penX - entry.originX), std::round(baselineY - entry.baseline),
                    double(entry.width), double(entry.height)};
    QuadUniforms u = baseUniforms(mask, 0, opacity);
    u.quad = u.shape;
    u.color = vec(color);
    draws.push_back({draw::Text{entry.texture}, u});
}

void Chrome::slate(const RenderSlate& slate) {
    // With no slate, nothing is drawn. Otherwise an opaque panel covers the whole canvas, and the
    // brand and status line are centred across it, on baselines px(28) above and px(36) below the
    // middle.
    if (std::holds_alternative<slate::None>(slate)) return;
    const double w = double(canvas.width);
    const double h = double(canvas.height);
    QuadUniforms background = baseUniforms({0, 0, w, h}, 0, 1);
    background.color = vec(ZRPalette::stageRaised);
    shape(background);

    if (const auto brand = text.entry(strings.brand, styleOfSize(64, Weight::semibold))) {
        textAt(*brand, w / 2 - brand->advance / 2, std::round(h / 2 - px(28)), ZRPalette::stageInk, 1);
    }
    statusLine(slate, std::round(h / 2 + px(36)));
}

// The line under the brand, its pieces laid end to end and centred as a whole.
void Chrome::statusLine(const RenderSlate& slate, double baseline) {
    const TextStyle regular = styleOfSize(26, Weight::regular);
    std::vector<TextCache::Entry> pieces;
    const auto add = [&](std::string_view words, const TextStyle& style) {
        if (auto entry = text.entry(words, style)) pieces.push_back(std::move(*entry));
    };
    std::visit(Overloaded{[&](const slate::Ready& ready) {
                              // A ready slate with no code, or with a code empty after trimming,
                              // shows only the ready line. Otherwise it shows the ready line and
                              // the separator, then the code in medium monospaced type tracked at
                              // 77 thousandths.
                              const std::string code{utf8::trimmed(ready.code.value_or(std::string()), true)};
                              if (code.empty()) return add(strings.readyLine, regular);
                              add(strings.readyLine + strings.codeSeparator, regular);
                              add(code, styleOfSize(26, Weight::medium, Family::monospaced, 77));
                          },
                          [&](slate::Paused) { add(strings.pausedLine, regular); },
                          [&](slate::Panic) { add(strings.panicLine, regular); },
                          [&](slate::None) {}},
               slate);

    // Pieces the cache could not give are simply missing, and the remaining ones are still centred
    // as a group. Each pen position moves on by the previous piece's advance, so the pieces abut.
    double total = 0;
    for (const auto& piece : pieces) total += piece.advance;
    double pen = double(canvas.width) / 2 - total / 2;
    for (const auto& piece : pieces) {
        textAt(piece, pen, baseline, ZRPalette::stageInkMuted, 1);
        pen += piece.advance;
    }
}

std::ostream& operator<<(std::ostream& out, const Chrome::ChipMetrics& m) {
    return out << "ChipMetrics(height " << m.chipHeight << ", radius " << m.cornerRadius
               << ", border " << m.borderWidth << ", number " << m.numberSize << ", inset "
               << m.inset << ", padding " << m.padding << ", name " << m.showsName << ")";
}

}  // namespace zoriva
