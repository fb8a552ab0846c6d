// Text without the white space at either end, as names and identifiers read
// from the platform and from the presenter are compared and shown.
#pragma once

#include <string>
#include <string_view>

namespace zoriva {

// Without leading and trailing space, tab, line feed, vertical tab, form feed
// and carriage return; other bytes, UTF-8 included, are kept as they are.
std::string trimmed(std::string_view text);

}  // namespace zoriva
