// The display host's platform in this build: it offers no virtual display and
// says so, and every request fails cleanly. The RandR-monitor platform takes
// its place when the outputs are built.
#include "zoriva/host/VirtualDisplayPlatform.hpp"

namespace zoriva::host {

namespace {

class NoVirtualDisplayPlatform final : public VirtualDisplayPlatform {
public:
    std::optional<std::string> unavailabilityReason() override { return reason; }
    std::optional<std::string> createDisplay(const VirtualDisplayRequest&, std::function<void()>) override {
        return reason;
    }
    std::uint32_t displayID() override { return 0; }
    std::uint32_t pixelWidth() override { return 0; }
    std::uint32_t pixelHeight() override { return 0; }
    bool isOnline(std::uint32_t) override { return false; }
    Rect bounds(std::uint32_t) override { return {}; }
    bool isMirrored(std::uint32_t) override { return false; }
    std::int32_t beginConfiguration() override { return failure; }
    std::int32_t configureOrigin(std::uint32_t, std::int32_t, std::int32_t) override { return failure; }
    std::int32_t completeConfiguration() override { return failure; }
    void cancelConfiguration() override {}

private:
    static constexpr std::int32_t failure = 1;
    const std::string reason = "this build of Zoriva has no virtual display";
};

}  // namespace

std::unique_ptr<VirtualDisplayPlatform> makeVirtualDisplayPlatform() {
    return std::make_unique<NoVirtualDisplayPlatform>();
}

}  // namespace zoriva::host
