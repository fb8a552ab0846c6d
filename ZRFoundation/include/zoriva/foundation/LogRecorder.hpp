// Records every line logged through ZRLog while it is alive, so tests can
// check the exact texts the application logs. Several recorders may be alive
// at once; each sees the lines logged during its own lifetime.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zoriva {

// spdlog's trace counts as debug and its critical as a fault.
enum class LogLevel : std::uint8_t { debug, info, warning, error, fault };

struct LogLine {
    std::string category{};
    LogLevel level = LogLevel::info;
    std::string text{};  // the formatted message alone

    bool operator==(const LogLine&) const = default;
};

class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<LogLine> lines() const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
};

std::ostream& operator<<(std::ostream& out, LogLevel level);
std::ostream& operator<<(std::ostream& out, const LogLine& line);

}  // namespace zoriva
