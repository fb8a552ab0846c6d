// The one sink every ZRLog logger writes to; it passes each line on to
// standard error and to the LogRecorders alive at the time.
#pragma once

#include <memory>

#include <spdlog/sinks/dist_sink.h>

namespace zoriva {

std::shared_ptr<spdlog::sinks::dist_sink_mt> logFanOut();

}  // namespace zoriva
