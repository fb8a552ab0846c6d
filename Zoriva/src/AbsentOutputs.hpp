// The outputs of a build that does not carry them yet: the virtual display
// reports itself unavailable with the reason, and neither output starts, so
// the engine keeps the Stage on the slate and says why in its log.
#pragma once

#include <stdexcept>

#include "zoriva/sinks/StageWindowOutput.hpp"
#include "zoriva/sinks/VirtualDisplayOutput.hpp"

namespace zoriva {

struct AbsentOutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AbsentVirtualDisplay final : public VirtualDisplayOutput {
public:
    static constexpr const char* reason = "this build of Zoriva has no virtual display output";

    SinkKind kind() const override { return SinkKind::virtualDisplay; }
    bool isRunning() const override { return false; }
    void present(const std::shared_ptr<Surface>&) override {}
    void start(PixelSize) override { throw AbsentOutputError(reason); }
    void stop() override {}
    std::optional<std::string> unavailabilityReason() const override { return reason; }
    std::optional<std::uint32_t> cgDisplayID() const override { return std::nullopt; }
    bool isOwnDisplay(std::uint32_t) const override { return false; }
};

class AbsentStageWindow final : public StageWindowOutput {
public:
    SinkKind kind() const override { return SinkKind::stageWindow; }
    bool isRunning() const override { return false; }
    void present(const std::shared_ptr<Surface>&) override {}
    void start(PixelSize) override { throw AbsentOutputError("this build of Zoriva has no Stage window output"); }
    void stop() override {}
};

}  // namespace zoriva
