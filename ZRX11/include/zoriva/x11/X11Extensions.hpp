// The X extensions Zoriva uses, probed once per connection. An extension is
// `usable` when the server has it at the version Zoriva needs or later:
// RandR 1.5, Composite 0.4, DAMAGE 1.1, MIT-SHM 1.1, RENDER 0.11, XFIXES 5.0,
// XInput 2.2, XTEST 2.2, XKB 1.0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zoriva::x11 {

struct ExtensionInfo {
    std::string_view name{};   // the protocol name, "RANDR"
    bool present = false;      // the server has it at some version
    bool usable = false;       // present at the needed version or later
    std::uint32_t major = 0;   // the version the server agreed to
    std::uint32_t minor = 0;
    std::uint8_t majorOpcode = 0;
    std::uint8_t firstEvent = 0;  // add an event's number to get its response type
    std::uint8_t firstError = 0;

    bool operator==(const ExtensionInfo&) const = default;
};

struct X11Extensions {
    ExtensionInfo randr{}, composite{}, damage{}, shm{}, render{}, xfixes{}, xinput{}, xtest{}, xkb{};

    // Every extension, in the order above.
    std::vector<const ExtensionInfo*> all() const;
    // "RANDR 1.5" for each usable one; "RANDR (1.4 is too old)" or "RANDR
    // (missing)" in `missing`.
    std::vector<std::string> found() const;
    std::vector<std::string> missing() const;

    bool operator==(const X11Extensions&) const = default;
};

}  // namespace zoriva::x11
