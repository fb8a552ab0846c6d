/*
 * Turns requests into lines and back, builds refusal lines, and cuts incoming bytes into lines for
 * both ends. The framer keeps one buffer and an offset into it. next hands out lines by moving the
 * offset forward, and append first drops the part already handed out.
 */
#include "InstanceProtocol.hpp"

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::instance {

namespace {

constexpr std::string_view intentPrefix = "intent ";
constexpr std::string_view showLine = "show";

}  // namespace

std::optional<Request> parseRequest(std::string_view line) {
    // The match is exact, so "show " or "show\r" is not a request. "intent " alone gives an empty
    // token.
    if (line == showLine) return ShowRequest{};
    if (line.starts_with(intentPrefix)) return IntentRequest{std::string(line.substr(intentPrefix.size()))};
    return std::nullopt;
}

std::string requestLine(const Request& request) {
    return std::visit(Overloaded{
                          [](const IntentRequest& intent) { return std::string(intentPrefix) + intent.token + "\n"; },
                          [](const ShowRequest&) { return std::string(showLine) + "\n"; },
                      },
                      request);
}

std::string refusal(std::string_view reason) { return std::string(refusedPrefix) + std::string(reason) + "\n"; }

void LineFramer::append(std::string_view bytes) {
    if (m_broken) return;
    // Drop what was handed out before growing, so the buffer stays near one read.
    m_buffer.erase(0, m_start);
    m_start = 0;
    m_buffer.append(bytes);
}

LineFramer::Status LineFramer::next(std::string& line) {
    if (m_broken) return Status::tooLong;
    const std::size_t end = m_buffer.find('\n', m_start);
    // The length is measured to the newline, or over the unfinished tail. An endless line is
    // therefore caught before its newline ever comes.
    const std::size_t length = (end == std::string::npos ? m_buffer.size() : end) - m_start;
    // A line of exactly maxLineBytes is still accepted.
    if (length > maxLineBytes) {
        m_broken = true;
        m_buffer.clear();
        m_start = 0;
        return Status::tooLong;
    }
    if (end == std::string::npos) return Status::needMore;
    line.assign(m_buffer, m_start, length);
    m_start = end + 1;
    return Status::line;
}

bool LineFramer::hasCompleteLine() const {
    // True also when next would report tooLong, so a caller that sees true knows next will not
    // answer needMore.
    return m_broken || m_buffer.find('\n', m_start) != std::string::npos ||
           m_buffer.size() - m_start > maxLineBytes;
}

}  // namespace zoriva::instance
