// Keysyms through which the X server's keyboard map acts on its own, before
// any client sees the key: switching to a text console, ending the server,
// switching the keyboard layout, the server's grab and video-mode keys. A
// combination that produces one is the system's, whoever grabs it.
#pragma once

#include <cstdint>

namespace zoriva {

bool isServerActionKeysym(std::uint32_t keysym);

}  // namespace zoriva
