// The text form of an intent, used to store hotkey bindings: a plain name, or
// a keyword, a colon and its values joined by colons ("setShared:true:d-2").
// A display identity is always the last value, so it may contain colons.
// Writing a token and reading it back gives the same intent whenever its
// zoom factor, if any, is finite.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva::IntentToken {

std::string string(const UserIntent& intent);
// None for any text that is not exactly a token.
std::optional<UserIntent> intent(std::string_view text);

}  // namespace zoriva::IntentToken
