// The output that shows the Stage in a window a meeting application can
// share, as the Stage engine drives it. Main thread only.
#pragma once

#include <functional>

#include "zoriva/sinks/StageSink.hpp"

namespace zoriva {

class StageWindowOutput : public StageSink {
public:
    // Called after the presenter closed the window, which stops the output.
    std::function<void()> onClose;
};

}  // namespace zoriva
