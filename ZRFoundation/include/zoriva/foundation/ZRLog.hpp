// The log factory: one spdlog logger per category ("engine", "render",
// "capture", "topology", "activity", "hotkeys", "sinks.display",
// "sinks.window", "sinks.host"), all under the application's subsystem.
//
// Levels in use: debug, info, error, and critical for a fault. Lines at info
// and above go to standard error; every line also reaches the LogRecorders
// alive at the time. Loggers are safe to use from any thread.
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/logger.h>

namespace zoriva {

struct ZRLog {
    static constexpr std::string_view subsystem = "app.zoriva";

    // The logger of `category`, made on first use and shared afterwards.
    static std::shared_ptr<spdlog::logger> logger(std::string_view category);
};

}  // namespace zoriva
