/*
 * Turns raw display records into the desk's display descriptors. descriptors folds each mirror set
 * into one representative, drops displays without usable bounds, gives each remaining display an
 * id that is unique in the set, chooses one main display and fills every descriptor, passing the
 * list through deskOrdered. Its helpers are public statics that descriptors calls in this order.
 */
#include "zoriva/topology/TopologyBuilder.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "zoriva/foundation/Trimmed.hpp"

namespace zoriva {

namespace {

std::string upperCased(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool byNumber(const RawDisplay& left, const RawDisplay& right) {
    return left.cgDisplayID < right.cgDisplayID;
}

// Members sorted by cgDisplayID; `key` is the number they all mirror.
RawDisplay fold(const std::vector<RawDisplay>& members, std::uint32_t key) {
    // The master, whose id equals key, is chosen first, then the first active member, then the
    // first member. Members must not be empty.
    auto chosen = std::find_if(members.begin(), members.end(),
                               [&](const RawDisplay& raw) { return raw.cgDisplayID == key; });
    if (chosen == members.end()) {
        chosen = std::find_if(members.begin(), members.end(),
                              [](const RawDisplay& raw) { return raw.isActive; });
    }
    if (chosen == members.end()) chosen = members.begin();

    RawDisplay folded = *chosen;
    // The representative mirrors nothing. It is main if any member is, and it takes a screen name
    // or frame rate from the first member that has one when it lacks its own.
    folded.mirrorsDisplay = 0;
    for (const RawDisplay& member : members) {
        folded.isMain = folded.isMain || member.isMain;
        if (!folded.screenName) folded.screenName = member.screenName;
        if (!folded.screenMaxFPS) folded.screenMaxFPS = member.screenMaxFPS;
    }
    return folded;
}

bool hasUsableBounds(const RawDisplay& raw) {
    const Rect& b = raw.bounds;
    // NaN or infinite values, or a side below one point, make a display unusable.
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
           std::isfinite(b.height) && b.width >= 1 && b.height >= 1;
}

std::int64_t roundedPoints(double points) {
    // Rounds to whole points, never below 1.
    return std::max<std::int64_t>(std::llround(points), 1);
}

// A mode reported in landscape for a display rotated to portrait (or the
// other way round) is turned to match the bounds.
PixelSize pixelSize(const RawDisplay& raw) {
    const std::int64_t pw = roundedPoints(raw.bounds.width);
    const std::int64_t ph = roundedPoints(raw.bounds.height);
    const std::int64_t mw = raw.modePixelWidth;
    const std::int64_t mh = raw.modePixelHeight;
    if (mw < 1 || mh < 1) return {pw, ph};
    if (mw == mh || pw == ph) return {mw, mh};
    const bool modeLandscape = mh < mw;
    const bool boundsLandscape = ph < pw;
    return modeLandscape != boundsLandscape ? PixelSize{mh, mw} : PixelSize{mw, mh};
}

std::string displayName(const RawDisplay& raw) {
    const std::string name = trimmed(raw.screenName.value_or(""));
    if (!name.empty()) return name;
    return raw.isBuiltin ? "Built-in Display" : "Display";
}

// Falls back to the screen's frame rate, then to 60 Hz.
double refreshHz(const RawDisplay& raw) {
    if (raw.modeRefreshHz > 0) return raw.modeRefreshHz;
    if (raw.screenMaxFPS && *raw.screenMaxFPS >= 1) return double(*raw.screenMaxFPS);
    return 60;
}

// A UUID or an EDID serial number can tell a monitor from another of its model.
bool namesItself(const RawDisplay& raw) { return !trimmed(raw.uuid.value_or("")).empty() || raw.serial != 0; }

}  // namespace

// Repeated cgDisplayIDs are dropped after the first. Displays are grouped under their master's id,
// or their own when they mirror nothing, so a display naming an absent master still forms its own
// group under that key. The output is sorted by cgDisplayID.
std::vector<RawDisplay> TopologyBuilder::mirrorRepresentatives(const std::vector<RawDisplay>& raws) {
    std::set<std::uint32_t> seen;
    std::map<std::uint32_t, std::vector<RawDisplay>> groups;
    for (const RawDisplay& raw : raws) {
        if (!seen.insert(raw.cgDisplayID).second) continue;
        const std::uint32_t key = raw.mirrorsDisplay != 0 ? raw.mirrorsDisplay : raw.cgDisplayID;
        groups[key].push_back(raw);
    }
    std::vector<RawDisplay> folded;
    for (auto& [key, members] : groups) {
        std::stable_sort(members.begin(), members.end(), byNumber);
        folded.push_back(fold(members, key));
    }
    std::stable_sort(folded.begin(), folded.end(), byNumber);
    return folded;
}

// A uuid is trimmed and uppercased; otherwise the EDID numbers are printed in hex, so vendor 1,
// model 2 and serial 3 give "edid-0001-0002-00000003".
std::string TopologyBuilder::baseIdentity(const RawDisplay& raw) {
    const std::string uuid = trimmed(raw.uuid.value_or(""));
    if (!uuid.empty()) return upperCased(uuid);
    char text[48];
    std::snprintf(text, sizeof text, "edid-%04X-%04X-%08X", unsigned(raw.vendor), unsigned(raw.model),
                  unsigned(raw.serial));
    return text;
}

// The bare base is used only for a display that is alone with its base and has a uuid or serial.
// Otherwise the connector is appended, e.g. "@DP-1". Displays with no connector get base, base#2,
// base#3 in order of unit and then cgDisplayID.
std::map<std::uint32_t, DisplayID> TopologyBuilder::uniqueIdentities(
    const std::vector<RawDisplay>& raws) {
    std::map<std::string, std::vector<const RawDisplay*>> groups;
    for (const RawDisplay& raw : raws) groups[baseIdentity(raw)].push_back(&raw);

    std::map<std::uint32_t, DisplayID> identities;
    for (const auto& [base, members] : groups) {
        std::vector<const RawDisplay*> unported;
        for (const RawDisplay* raw : members) {
            if (namesItself(*raw) && members.size() == 1) {
                identities[raw->cgDisplayID] = DisplayID(base);
            } else if (!raw->connector.empty()) {
                identities[raw->cgDisplayID] = DisplayID(base + "@" + raw->connector);
            } else {
                unported.push_back(raw);
            }
        }
        std::stable_sort(unported.begin(), unported.end(), [](const RawDisplay* l, const RawDisplay* r) {
            return std::tie(l->unit, l->cgDisplayID) < std::tie(r->unit, r->cgDisplayID);
        });
        for (std::size_t k = 0; k < unported.size(); ++k) {
            identities[unported[k]->cgDisplayID] =
                DisplayID(k == 0 ? base : base + "#" + std::to_string(k + 1));
        }
    }
    return identities;
}

// One flagged main display wins. With several flagged, those are searched; with none, all are. The
// first candidate at (0, 0) wins, else the one with the smallest minX, then minY, then
// cgDisplayID. An empty list gives nullopt.
std::optional<std::uint32_t> TopologyBuilder::mainDisplay(const std::vector<RawDisplay>& raws) {
    std::vector<const RawDisplay*> candidates;
    for (const RawDisplay& raw : raws) {
        if (raw.isMain) candidates.push_back(&raw);
    }
    if (candidates.size() == 1) return candidates.front()->cgDisplayID;
    if (candidates.empty()) {
        for (const RawDisplay& raw : raws) candidates.push_back(&raw);
    }
    if (candidates.empty()) return std::nullopt;

    for (const RawDisplay* raw : candidates) {
        if (raw->bounds.x == 0 && raw->bounds.y == 0) return raw->cgDisplayID;
    }
    const auto topLeft = std::min_element(
        candidates.begin(), candidates.end(), [](const RawDisplay* l, const RawDisplay* r) {
            return std::tuple(l->bounds.minX(), l->bounds.minY(), l->cgDisplayID) <
                   std::tuple(r->bounds.minX(), r->bounds.minY(), r->cgDisplayID);
        });
    return (*topLeft)->cgDisplayID;
}

std::vector<DisplayDescriptor> TopologyBuilder::descriptors(const std::vector<RawDisplay>& raws,
                                                            const std::set<std::uint32_t>& virtualIDs) {
    std::vector<RawDisplay> kept = mirrorRepresentatives(raws);
    // Bounds are checked after folding, so a representative with bad bounds removes its whole
    // mirror set.
    std::erase_if(kept, [](const RawDisplay& raw) { return !hasUsableBounds(raw); });
    const auto identities = uniqueIdentities(kept);
    const auto main = mainDisplay(kept);

    std::vector<DisplayDescriptor> descriptors;
    for (const RawDisplay& raw : kept) {
        const PixelSize pixels = pixelSize(raw);
        // identities.at always finds an entry, since uniqueIdentities saw the same list. The scale
        // is pixel width over point width, so 3840 pixels across 1920 points gives 2.
        descriptors.push_back({
            .id = identities.at(raw.cgDisplayID),
            .cgDisplayID = raw.cgDisplayID,
            .name = displayName(raw),
            .frame = raw.bounds,
            .pixelSize = pixels,
            .scale = double(pixels.width) / raw.bounds.width,
            .refreshHz = refreshHz(raw),
            .isBuiltin = raw.isBuiltin,
            .isMain = main == raw.cgDisplayID,
            .isVirtual = virtualIDs.contains(raw.cgDisplayID),
        });
    }
    return deskOrdered(std::move(descriptors));
}

}  // namespace zoriva
