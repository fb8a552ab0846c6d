// What RandR reported in one read, as plain values: the screen resources'
// outputs (in their order), CRTCs and modes, and the primary output. Ids are
// the server's; 0 means none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zoriva {

struct RandrMode {
    std::uint32_t id = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t dotClock = 0;  // Hz
    std::uint16_t htotal = 0;
    std::uint16_t vtotal = 0;
    std::uint32_t flags = 0;  // RandR mode flags: 0x10 interlace, 0x20 double scan

    bool operator==(const RandrMode&) const = default;
};

struct RandrCrtc {
    std::uint32_t id = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t width = 0;  // on the screen, rotation applied
    std::uint16_t height = 0;
    std::uint32_t mode = 0;
    std::uint16_t rotation = 1;  // RandR rotation bits: 1, 2 (90°), 4 (180°), 8 (270°)

    bool operator==(const RandrCrtc&) const = default;
};

struct RandrOutput {
    std::uint32_t id = 0;
    std::string name{};  // the connector, "HDMI-1"
    std::uint32_t crtc = 0;
    std::vector<std::uint8_t> edid{};  // the EDID property as read; empty when there is none

    bool operator==(const RandrOutput&) const = default;
};

struct RandrState {
    std::vector<RandrOutput> outputs{};
    std::vector<RandrCrtc> crtcs{};
    std::vector<RandrMode> modes{};
    std::uint32_t primary = 0;

    bool operator==(const RandrState&) const = default;
};

}  // namespace zoriva
