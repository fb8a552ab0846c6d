// An in-memory window system for the host: a few real displays, the made
// display placed right of them, configurations that apply at once, and
// switches for each way the platform can fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zoriva/host/VirtualDisplayPlatform.hpp"

namespace zoriva::host {

struct FakeScreen {
    Rect bounds{};
    bool isOnline = true;
};

class FakeVirtualDisplayPlatform final : public VirtualDisplayPlatform {
public:
    static constexpr std::uint32_t madeID = 7;

    // Display 1 at the origin, 1920 x 1080.
    FakeVirtualDisplayPlatform();
    // Takes the made display down, as a real platform does.
    ~FakeVirtualDisplayPlatform() override;

    std::optional<std::string> unavailable{};
    std::optional<std::string> createError{};
    bool hangsOnCreate = false;  // never returns from createDisplay
    bool comesOnline = true;
    bool mirrored = false;
    std::optional<std::uint32_t> refusedOrigin{};  // configureOrigin fails for this display
    std::map<std::uint32_t, FakeScreen> screens;
    std::vector<std::string> calls{};  // configuration calls, in order
    std::function<void()> onTerminated{};
    std::function<void(std::uint32_t display)> onRemoved{};  // runs when the made display goes

    std::optional<std::string> unavailabilityReason() override;
    std::optional<std::string> createDisplay(const VirtualDisplayRequest& request,
                                             std::function<void()> onTerminated) override;
    std::uint32_t displayID() override;
    std::uint32_t pixelWidth() override;
    std::uint32_t pixelHeight() override;
    bool isOnline(std::uint32_t display) override;
    Rect bounds(std::uint32_t display) override;
    bool isMirrored(std::uint32_t display) override;
    std::int32_t beginConfiguration() override;
    std::int32_t configureOrigin(std::uint32_t display, std::int32_t x, std::int32_t y) override;
    std::int32_t completeConfiguration() override;
    void cancelConfiguration() override;

private:
    std::optional<VirtualDisplayRequest> m_made;
    std::map<std::uint32_t, Point> m_pending;
};

}  // namespace zoriva::host
