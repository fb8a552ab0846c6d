// The model states the widget tests draw: the slate, live with three shared
// displays and one never-share, hold, panic, and no screen capture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/ui/StageModel.hpp"

namespace zoriva::testing {

// The time the tests' clocks read, in media-clock seconds.
inline constexpr double now = 1000;

inline DisplayTile display(const char* id, std::int64_t number, TileRole role, Rect deskFrame) {
    DisplayTile tile;
    tile.id = DisplayID(id);
    tile.number = number;
    tile.name = std::string("Monitor ") + char('A' + number - 1);
    tile.colorIndex = number - 1;
    tile.isShared = role != TileRole::off;
    tile.role = role;
    tile.deskFrame = deskFrame;
    return tile;
}

// Four monitors: a wide one in the middle, a smaller one to each side, and a
// laptop below that is never shared.
inline std::vector<DisplayTile> deskTiles(AirState air) {
    const bool slate = air == AirState::slate;
    auto one = display("one", 1, TileRole::context, {-1920, 120, 1920, 1080});
    auto two = display("two", 2, TileRole::spotlight, {0, 0, 2560, 1440});
    auto three = display("three", 3, slate ? TileRole::off : TileRole::context, {2560, 0, 1440, 2560});
    auto four = display("four", 4, TileRole::off, {600, 1440, 1512, 982});
    four.isNeverShare = true;
    two.pxPerPt = 0.82;
    one.pxPerPt = 0.31;
    if (!slate) three.pxPerPt = 0.24;
    return {one, two, three, four};
}

inline StageSnapshot scene(AirState air) {
    StageSnapshot snapshot;
    snapshot.air = air;
    snapshot.tiles = deskTiles(air);
    snapshot.spotlight = DisplayID("two");
    snapshot.slateCode = "K7Q-42M";
    return snapshot;
}

// A 16:9 picture in the identity colours, so the preview shows something recognisable.
inline std::shared_ptr<MemorySurface> picture(std::int64_t width = 320, std::int64_t height = 180) {
    auto surface = MemorySurface::make(width, height);
    auto bytes = surface->bytes();
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const bool spotlight = x < width * 3 / 4;
            const auto at = std::size_t((y * width + x) * 4);
            bytes[at + 0] = spotlight ? 0xCB : 0x18;  // blue
            bytes[at + 1] = spotlight ? 0x6D : 0x89;  // green
            bytes[at + 2] = spotlight ? 0x2B : 0xB9;  // red
            bytes[at + 3] = 0xFF;
        }
    }
    surface->contentChanged();
    return surface;
}

inline std::vector<RouteStatus> routes(bool virtualDisplayRuns) {
    return {RouteStatus{SinkKind::stageWindow, true, false, std::nullopt},
            RouteStatus{SinkKind::virtualDisplay, true, virtualDisplayRuns, std::nullopt}};
}

// Fills `model` with `air`'s scene, a running virtual display and a picture.
inline void stage(StageModel& model, AirState air, PermissionState permission = PermissionState::granted) {
    model.setPermission(permission);
    model.setSnapshot(scene(air));
    model.setRoutes(routes(true));
    model.setLiveSince(air == AirState::slate ? std::nullopt : std::optional<double>(now - 75));
    model.preview().present(picture());
}

}  // namespace zoriva::testing
