// Intent tokens on arbitrary text: a token that reads as an intent writes
// back to a token that reads as the same intent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zoriva/control/IntentToken.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto intent = zoriva::IntentToken::intent(text);
    if (!intent) return 0;
    const auto again = zoriva::IntentToken::intent(zoriva::IntentToken::string(*intent));
    if (!again || *again != *intent) std::abort();
    return 0;
}
