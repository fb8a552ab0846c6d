/*
 * Hands out one spdlog logger per category, created on the first request and cached under a mutex.
 * Every logger writes to one shared distributing sink. Its first child prints info and above to
 * standard error, and any sink added to logFanOut receives every logger's output.
 */
#include "zoriva/foundation/ZRLog.hpp"

#include <map>
#include <mutex>
#include <string>

#include <spdlog/sinks/stdout_sinks.h>

#include "LogFanOut.hpp"

namespace zoriva {

std::shared_ptr<spdlog::sinks::dist_sink_mt> logFanOut() {
    // C++ runs this initializer once, even when several threads make the first call at the same
    // time.
    static const auto fanOut = [] {
        auto standardError = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        standardError->set_level(spdlog::level::info);
        standardError->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [" + std::string(ZRLog::subsystem) +
                                   " %n] [%l] %v");
        auto sink = std::make_shared<spdlog::sinks::dist_sink_mt>();
        sink->add_sink(standardError);
        return sink;
    }();
    return fanOut;
}

std::shared_ptr<spdlog::logger> ZRLog::logger(std::string_view category) {
    static std::mutex mutex;
    // std::less<> lets find take the string_view directly, without building a std::string.
    static std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;

    const std::lock_guard lock(mutex);
    if (const auto found = loggers.find(category); found != loggers.end()) return found->second;
    auto made = std::make_shared<spdlog::logger>(std::string(category), logFanOut());
    // Sinks choose what they keep; the logger itself lets every level through.
    made->set_level(spdlog::level::debug);
    loggers.emplace(std::string(category), made);
    return made;
}

}  // namespace zoriva
