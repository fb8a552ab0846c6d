/*
 * Returns a copy of the text without leading and trailing ASCII whitespace. Empty or all-blank
 * input gives an empty string.
 */
#include "zoriva/foundation/Trimmed.hpp"

namespace zoriva {

std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

}  // namespace zoriva
