// The Stage window of a build that does not carry it yet: it never starts,
// so the engine says why in its log and keeps to the other output.
#pragma once

#include <stdexcept>

#include "zoriva/sinks/StageWindowOutput.hpp"

namespace zoriva {

struct AbsentOutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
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
