// Stored hotkey bindings on arbitrary JSON: a bad record is refused with a
// DecodingError and nothing else, and a record that reads writes back to one
// that reads as the same binding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zoriva/control/HotkeyBinding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto record = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (record.is_discarded()) return 0;
    zoriva::HotkeyBinding binding;
    try {
        binding = record.get<zoriva::HotkeyBinding>();
    } catch (const zoriva::HotkeyBinding::DecodingError&) {
        return 0;
    }
    const auto written = nlohmann::json(binding).dump();
    try {
        if (nlohmann::json::parse(written).get<zoriva::HotkeyBinding>() != binding) std::abort();
    } catch (const zoriva::HotkeyBinding::DecodingError&) {
        std::abort();
    }
    return 0;
}
