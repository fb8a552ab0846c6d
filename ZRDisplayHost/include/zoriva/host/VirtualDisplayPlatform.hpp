// What the display host needs from the window system: make one virtual
// display, read where displays sit, and move them in one configuration.
// Display numbers are the window system's own; positions are desk points.
// Status codes are the platform's, 0 for success.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/Rect.hpp"

namespace zoriva::host {

struct VirtualDisplayRequest {
    std::string name{};
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // pixels
    double refreshRate = 0;    // Hz
    double mmWidth = 0;
    double mmHeight = 0;
    std::uint32_t vendorID = 0;
    std::uint32_t productID = 0;
    std::uint32_t serialNumber = 0;

    bool operator==(const VirtualDisplayRequest&) const = default;
};

std::ostream& operator<<(std::ostream& out, const VirtualDisplayRequest& request);

class VirtualDisplayPlatform {
public:
    virtual ~VirtualDisplayPlatform() = default;

    // Why a virtual display cannot be made here, or none.
    virtual std::optional<std::string> unavailabilityReason() = 0;
    // Makes the display, which lives as long as this object. Returns none on
    // success, else the failure message (possibly empty). `onTerminated` runs,
    // on any thread, when the window system ends the display.
    virtual std::optional<std::string> createDisplay(const VirtualDisplayRequest& request,
                                                     std::function<void()> onTerminated) = 0;
    // The number of the display made by `createDisplay`.
    virtual std::uint32_t displayID() = 0;
    // Pixel width of the made display as it is shown now; 0 until it is.
    virtual std::uint32_t pixelWidth() = 0;
    virtual std::uint32_t pixelHeight() = 0;

    virtual bool isOnline(std::uint32_t display) = 0;
    // The display's bounds in desk points; empty for an unknown display.
    virtual Rect bounds(std::uint32_t display) = 0;
    // Shown as a mirror of another display, or mirrored by one.
    virtual bool isMirrored(std::uint32_t display) = 0;

    virtual std::int32_t beginConfiguration() = 0;
    virtual std::int32_t configureOrigin(std::uint32_t display, std::int32_t x,
                                         std::int32_t y) = 0;
    // Applies the configuration permanently.
    virtual std::int32_t completeConfiguration() = 0;
    virtual void cancelConfiguration() = 0;
};

// The platform the executable was linked with.
std::unique_ptr<VirtualDisplayPlatform> makeVirtualDisplayPlatform();

}  // namespace zoriva::host
