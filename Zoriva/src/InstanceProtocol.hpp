// The line protocol between `zoriva --intent` (or a second `zoriva`) and the
// running instance. Every line is UTF-8 text ending in "\n", at most
// `maxLineBytes` bytes before the newline. The client sends requests:
//
//   intent TOKEN      hand one intent token to the Stage
//   show              bring the main window forward
//
// and the server answers each request, in order, with one reply line:
// "applied", "shown", or "refused " followed by the reason. An intent is
// answered once the Stage knows what came of it; one that did nothing it
// asked for (a goLive that left the Stage on the slate) is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zoriva::instance {

inline constexpr std::size_t maxLineBytes = 4096;

struct IntentRequest {
    std::string token;
    bool operator==(const IntentRequest&) const = default;
};
struct ShowRequest {
    bool operator==(const ShowRequest&) const = default;
};
using Request = std::variant<IntentRequest, ShowRequest>;

inline constexpr std::string_view appliedReply = "applied";
inline constexpr std::string_view shownReply = "shown";
inline constexpr std::string_view refusedPrefix = "refused ";

// None for a line that is not a request; the token is not checked here.
std::optional<Request> parseRequest(std::string_view line);
// The request's line, newline included.
std::string requestLine(const Request& request);
// "refused " + reason + "\n".
std::string refusal(std::string_view reason);

// Cuts a byte stream into lines. A line, or an unfinished tail, longer than
// `maxLineBytes` leaves the stream unusable: framing is lost for good.
class LineFramer {
public:
    enum class Status { line, needMore, tooLong };

    void append(std::string_view bytes);
    // The next complete line without its newline, in `line`.
    Status next(std::string& line);
    bool hasCompleteLine() const;

private:
    std::string m_buffer;
    std::size_t m_start = 0;  // first byte not yet handed out
    bool m_broken = false;
};

}  // namespace zoriva::instance
