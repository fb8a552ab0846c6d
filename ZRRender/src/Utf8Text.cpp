/*
 * Splits UTF-8 text into views of its characters, treating each invalid byte or malformed sequence
 * as a one-byte character, so every byte is covered and each loop advances. Counting, prefixing
 * and trimming all build on that one decoder.
 */
#include "Utf8Text.hpp"

#include <cstdint>

namespace zoriva::utf8 {

namespace {

// No code point is this large, so a failed decode never matches a space or newline test.
constexpr char32_t invalid = 0xFFFFFFFF;

struct Decoded {
    char32_t codePoint = invalid;
    std::size_t length = 1;
};

std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // Leads 0xC0, 0xC1 and above 0xF4 give 0, as they can only start overlong or out-of-range
    // sequences.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// One character at the start of `text` (which is not empty).
Decoded decode(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = sequenceLength(lead);
    if (length == 1) return {lead, 1};
    // A failed decode keeps the default length 1, so the bad lead byte alone becomes one
    // character.
    if (length == 0 || text.size() < length) return {};
    // Example: a 3-byte lead keeps its low 4 bits, since 0xFF >> 4 is 0x0F.
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return {};
        value = (value << 6) | (next & 0x3F);
    }
    // Two-byte overlongs are already excluded by refusing leads below 0xC2.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF) return {};
    return {value, length};
}

bool isSpace(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const std::size_t length = decode(text).length;
        pieces.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return pieces;
}

std::size_t characterCount(std::string_view text) { return characters(text).size(); }

std::string_view prefix(std::string_view text, std::size_t count) {
    std::size_t bytes = 0;
    // Stops at the end of text, so a count beyond the characters returns the whole string.
    for (std::size_t i = 0; i < count && bytes < text.size(); ++i) {
        bytes += decode(text.substr(bytes)).length;
    }
    return text.substr(0, bytes);
}

std::string_view trimmed(std::string_view text, bool newlines) {
    const auto blank = [newlines](std::string_view piece) {
        const char32_t c = decode(piece).codePoint;
        return isSpace(c) || (newlines && isNewline(c));
    };
    auto pieces = characters(text);
    std::size_t first = 0;
    while (first < pieces.size() && blank(pieces[first])) ++first;
    std::size_t last = pieces.size();
    while (last > first && blank(pieces[last - 1])) --last;
    // An empty or all-blank input gives an empty view; otherwise the view points into the original
    // text.
    if (first == last) return {};
    const char* begin = pieces[first].data();
    const char* end = pieces[last - 1].data() + pieces[last - 1].size();
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace zoriva::utf8
