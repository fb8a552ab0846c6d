// Character-wise editing of UTF-8 text for the text cache. A character is one
// code point; a byte that does not start a well-formed sequence counts as one
// character of its own, so any input splits into pieces that join back to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zoriva::utf8 {

// The text cut into characters, each a view into `text`.
std::vector<std::string_view> characters(std::string_view text);

std::size_t characterCount(std::string_view text);

// The first `count` characters (all of them when there are fewer).
std::string_view prefix(std::string_view text, std::size_t count);

// Without leading and trailing white space: tabs and the Unicode space
// separators, and, when `newlines` is set, line and paragraph breaks too.
std::string_view trimmed(std::string_view text, bool newlines = false);

}  // namespace zoriva::utf8
