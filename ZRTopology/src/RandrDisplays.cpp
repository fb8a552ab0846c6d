/*
 * Converts a RandR state snapshot into raw displays and screen facts. litOutputs keeps the outputs
 * that have a CRTC with a mode, mirrorMasters groups outputs showing the same CRTC rectangle, and
 * readRandr parses each output's EDID and builds a record whose bounds are the CRTC rectangle
 * divided by pixelsPerPoint. Problems are collected as text, and affected outputs are skipped or
 * keep zero EDID fields.
 */
#include "zoriva/topology/RandrDisplays.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <spdlog/fmt/fmt.h>

#include "zoriva/topology/Edid.hpp"

namespace zoriva {

namespace {

// Mode flag bits: an interlaced mode doubles the computed rate and a double-scan mode halves it.
constexpr std::uint32_t interlaceFlag = 0x10;
constexpr std::uint32_t doubleScanFlag = 0x20;
// The RandR rotation bits for quarter and three-quarter turns, the ones that swap width and
// height.
constexpr std::uint16_t quarterTurns = 2 | 8;

template <class T>
const T* byId(const std::vector<T>& items, std::uint32_t id) {
    // Id 0 means none in RandR, so it never matches.
    if (id == 0) return nullptr;
    const auto found = std::find_if(items.begin(), items.end(), [id](const T& item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

// Pointers into the RandrState passed to litOutputs; unit is the output's index in state.outputs.
struct Lit {
    const RandrOutput* output;
    const RandrCrtc* crtc;
    const RandrMode* mode;
    std::uint32_t unit;
};

// The outputs that show something, with their CRTC and mode.
std::vector<Lit> litOutputs(const RandrState& state, std::vector<std::string>& problems) {
    std::vector<Lit> lit;
    for (std::size_t index = 0; index < state.outputs.size(); ++index) {
        const RandrOutput& output = state.outputs[index];
        // Outputs without a CRTC, and CRTCs without a mode, are off and are skipped without a
        // problem.
        if (output.crtc == 0) continue;
        const RandrCrtc* crtc = byId(state.crtcs, output.crtc);
        if (crtc == nullptr) {
            problems.push_back(fmt::format("{} names CRTC {} that was not read", output.name, output.crtc));
            continue;
        }
        if (crtc->mode == 0) continue;
        const RandrMode* mode = byId(state.modes, crtc->mode);
        if (mode == nullptr) {
            problems.push_back(fmt::format("{} shows mode {} that the screen does not list", output.name, crtc->mode));
            continue;
        }
        lit.push_back({&output, crtc, mode, static_cast<std::uint32_t>(index)});
    }
    return lit;
}

// Each display's mirror master, for displays in a set of two or more.
std::map<std::uint32_t, std::uint32_t> mirrorMasters(const std::vector<Lit>& lit, std::uint32_t primary) {
    // Outputs are grouped by the exact CRTC rectangle, so two CRTCs at the same place and size
    // count as mirrors.
    std::map<std::tuple<int, int, int, int>, std::vector<std::uint32_t>> sets;
    for (const Lit& one : lit) {
        sets[{one.crtc->x, one.crtc->y, one.crtc->width, one.crtc->height}].push_back(one.output->id);
    }
    std::map<std::uint32_t, std::uint32_t> masters;
    for (const auto& [rectangle, members] : sets) {
        if (members.size() < 2) continue;
        const bool hasPrimary = std::find(members.begin(), members.end(), primary) != members.end();
        // The primary output masters its set; otherwise the smallest id does. For example outputs
        // 70 and 65 on one rectangle with primary 80 give masters {70: 65}.
        const std::uint32_t master = hasPrimary ? primary : *std::min_element(members.begin(), members.end());
        for (const std::uint32_t member : members) {
            if (member != master) masters[member] = master;
        }
    }
    return masters;
}

// Uses the EDID monitor name when present and not empty, else the output name, with the refresh
// rounded to whole frames.
ScreenFact factFor(const RandrOutput& output, const std::optional<EdidIdentity>& identity, double refresh) {
    const bool named = identity && identity->name && !identity->name->empty();
    return {.name = named ? *identity->name : output.name, .maxFPS = std::llround(refresh)};
}

}  // namespace

// Dot clock over total pixels per frame: 148500000 / (2200 × 1125) gives 60 Hz. A zero total gives
// 0 instead of dividing by zero.
double refreshRate(const RandrMode& mode) {
    if (mode.htotal == 0 || mode.vtotal == 0) return 0;
    double rate = double(mode.dotClock) / (double(mode.htotal) * double(mode.vtotal));
    if (mode.flags & interlaceFlag) rate *= 2;
    if (mode.flags & doubleScanFlag) rate /= 2;
    return rate;
}

// Recognises connector names with the prefixes used for built-in panels.
bool isBuiltinConnector(const std::string& name) {
    return name.starts_with("eDP") || name.starts_with("LVDS") || name.starts_with("DSI");
}

RandrReading readRandr(const RandrState& state, double pixelsPerPoint) {
    RandrReading reading;
    const std::vector<Lit> lit = litOutputs(state, reading.problems);
    const auto masters = mirrorMasters(lit, state.primary);
    for (const Lit& one : lit) {
        const RandrOutput& output = *one.output;
        std::optional<EdidIdentity> identity;
        // An output without EDID bytes gets zero vendor, model and serial and no problem; a
        // refused EDID adds a problem and also gets zeros.
        if (!output.edid.empty()) {
            EdidReading edid = readEdid(output.edid);
            if (!edid.identity) reading.problems.push_back(fmt::format("EDID of {} refused: {}", output.name, edid.refusal));
            identity = std::move(edid.identity);
        }
        // Only the mode sizes are swapped for a turned CRTC; bounds use the CRTC rectangle as it
        // is.
        const bool turned = one.crtc->rotation & quarterTurns;
        const double refresh = refreshRate(*one.mode);
        const ScreenFact fact = factFor(output, identity, refresh);
        const auto master = masters.find(output.id);
        reading.displays.push_back(RawDisplay{
            .cgDisplayID = output.id,
            .vendor = identity ? identity->vendor : 0,
            .model = identity ? identity->model : 0,
            .serial = identity ? identity->serial : 0,
            .unit = one.unit,
            .connector = output.name,
            .bounds = {one.crtc->x / pixelsPerPoint, one.crtc->y / pixelsPerPoint, one.crtc->width / pixelsPerPoint,
                       one.crtc->height / pixelsPerPoint},
            .modePixelWidth = turned ? one.mode->height : one.mode->width,
            .modePixelHeight = turned ? one.mode->width : one.mode->height,
            .modeRefreshHz = refresh,
            .isBuiltin = isBuiltinConnector(output.name),
            .isMain = output.id == state.primary,
            .isActive = true,
            .mirrorsDisplay = master == masters.end() ? 0 : master->second,
            .screenName = fact.name,
            .screenMaxFPS = fact.maxFPS,
        });
        // Facts are keyed by output id, which also serves as cgDisplayID.
        reading.facts[output.id] = fact;
    }
    return reading;
}

}  // namespace zoriva
