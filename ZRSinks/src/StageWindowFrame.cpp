/*
 * Turns a stage window frame into text and back again. The text is four whole numbers separated by
 * single spaces. Parsing is strict: it allows no other characters, and it checks that x and y fit
 * a signed 16-bit range and that width and height run from 1 to 32767.
 */
#include "zoriva/sinks/StageWindowFrame.hpp"

#include <array>
#include <charconv>

namespace zoriva {

namespace {

// One whole number, then a single space unless it is the last.
bool readNumber(std::string_view& text, std::int32_t& value, bool last) {
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading minus but no plus sign or leading space, so "+5" or " 5" fail
    // here.
    if (error != std::errc{} || next == text.data()) return false;
    text.remove_prefix(std::size_t(next - text.data()));
    // The last number must end the text, so "1 2 3 4 " or a trailing newline is rejected.
    if (last) return text.empty();
    if (text.empty() || text.front() != ' ') return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string StageWindowFrame::text() const {
    return std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(width) + ' ' + std::to_string(height);
}

std::optional<StageWindowFrame> StageWindowFrame::parse(std::string_view text) {
    std::array<std::int32_t, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!readNumber(text, values[i], i + 1 == values.size())) return std::nullopt;
    }
    const auto corner = [](std::int32_t v) { return v >= -32768 && v <= 32767; };
    const auto side = [](std::int32_t v) { return v >= 1 && v <= 32767; };
    // A frame that reads well but is out of range, such as a width of 0, still yields nullopt.
    if (!corner(values[0]) || !corner(values[1]) || !side(values[2]) || !side(values[3])) return std::nullopt;
    return StageWindowFrame{values[0], values[1], values[2], values[3]};
}

std::ostream& operator<<(std::ostream& out, const StageWindowFrame& frame) {
    return out << "StageWindowFrame(" << frame.text() << ")";
}

}  // namespace zoriva
