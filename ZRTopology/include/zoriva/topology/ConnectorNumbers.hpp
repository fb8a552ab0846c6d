// Display numbers for a platform that names monitors by connector only
// (mutter): each connector keeps the number it was first given for as long
// as this object lives, so a monitor that goes dark and lights again is the
// same display, and numbers are never reused for another connector.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zoriva {

class ConnectorNumbers {
public:
    // 1, 2, 3, … in order of first sight; 0 is never given.
    std::uint32_t numberOf(const std::string& connector);

private:
    std::map<std::string, std::uint32_t> m_numbers;
};

}  // namespace zoriva
