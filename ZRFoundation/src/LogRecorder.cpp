/*
 * Records log lines for inspection: each LogRecorder adds its own spdlog sink to the shared
 * fan-out sink when built and removes it when destroyed, so it sees the lines logged while it
 * lives. The sink turns each message into a LogLine of logger name, level and text; lines and
 * clear lock the base sink's mutex_, the same one base_sink holds around sink_it_.
 */
#include "zoriva/foundation/LogRecorder.hpp"

#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "LogFanOut.hpp"

namespace zoriva {

namespace {

// trace and debug both map to debug; critical and any other level fall to fault.
LogLevel logLevel(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
        case spdlog::level::debug: return LogLevel::debug;
        case spdlog::level::info: return LogLevel::info;
        case spdlog::level::warn: return LogLevel::warning;
        case spdlog::level::err: return LogLevel::error;
        default: return LogLevel::fault;
    }
}

}  // namespace

class LogRecorder::Sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> lines() {
        // Returns a copy taken under the lock, so callers can read it while logging goes on.
        const std::lock_guard lock(mutex_);
        return m_lines;
    }

    void clear() {
        const std::lock_guard lock(mutex_);
        m_lines.clear();
    }

protected:
    // Called with mutex_ already held by base_sink, so it takes no lock itself.
    void sink_it_(const spdlog::details::log_msg& message) override {
        m_lines.push_back({std::string(message.logger_name.begin(), message.logger_name.end()),
                           logLevel(message.level),
                           std::string(message.payload.begin(), message.payload.end())});
    }
    void flush_() override {}

private:
    std::vector<LogLine> m_lines;
};

LogRecorder::LogRecorder() : m_sink(std::make_shared<Sink>()) {
    // trace lets every level through this sink; what reaches it still depends on each logger's own
    // level.
    m_sink->set_level(spdlog::level::trace);
    logFanOut()->add_sink(m_sink);
}

LogRecorder::~LogRecorder() { logFanOut()->remove_sink(m_sink); }

std::vector<LogLine> LogRecorder::lines() const { return m_sink->lines(); }

void LogRecorder::clear() { m_sink->clear(); }

std::ostream& operator<<(std::ostream& out, LogLevel level) {
    switch (level) {
        case LogLevel::debug: return out << "debug";
        case LogLevel::info: return out << "info";
        case LogLevel::warning: return out << "warning";
        case LogLevel::error: return out << "error";
        case LogLevel::fault: return out << "fault";
    }
    // Reached only for values outside the named enumerators.
    return out << "?";
}

std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << "[" << line.category << "] " << line.level << ": " << line.text;
}

}  // namespace zoriva
