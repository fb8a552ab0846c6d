// Capture on X11: each display stream composes its monitor in the X server
// (Composite, RENDER, DAMAGE, MIT-SHM) on a connection and thread of its own,
// leaving out Zoriva's windows and those of excluded applications. A session
// is a snapshot of the monitors (RandR outputs with a CRTC) and of the
// processes that show windows. New top-level windows mapping stand for
// application launches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "zoriva/capture/CaptureBackend.hpp"

namespace zoriva {

class X11CaptureBackend final : public CaptureBackend {
public:
    // `displayName` is the X display to capture (none: $DISPLAY);
    // `ownProcessID` the process whose windows are always left out.
    explicit X11CaptureBackend(std::optional<std::string> displayName, std::uint32_t ownProcessID);

    CaptureResult<std::shared_ptr<CaptureSession>> makeSession() override;
    std::shared_ptr<void> observeApplicationLaunches(LaunchHandler handler) override;

private:
    const std::optional<std::string> m_displayName;
    const std::uint32_t m_ownProcessID;
};

}  // namespace zoriva
