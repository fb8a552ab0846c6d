// The saved-state reader on arbitrary documents. Whatever loads must save a
// document that loads again to the same state, with and without a desk, and
// every id the desk accepts must be one the writer can spell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zoriva/core/core.hpp"
#include "zoriva/core/persist.hpp"
#include "zoriva/core/topology.hpp"

namespace {

using namespace zoriva::core;

void require(bool holds) {
    if (!holds) std::abort();
}

Topology three_displays() {
    return Topology{{Display{"A", "A", {0, 0, 1920, 1080}, 2, true, false},
                     Display{"B", "B", {1920, 0, 1920, 1080}, 2, false, false},
                     Display{"C", "C", {3840, 0, 1920, 1080}, 1, false, false}}};
}

void round_trips_through_core(std::string_view text, bool with_desk) {
    Core core;
    Core next_start;
    if (with_desk) {
        core.dispatch(command::SetTopology{three_displays()}, 0);
        next_start.dispatch(command::SetTopology{three_displays()}, 0);
    }
    if (!core.load_state(text)) return;
    const std::string saved = core.save_state();
    require(next_start.load_state(saved));
    require(next_start.save_state() == saved);
    require(core.load_state(saved));
    require(core.save_state() == saved);
}

void round_trips_through_the_document(std::string_view text) {
    const auto state = persist::decode(text);
    if (!state) return;
    const std::string written = persist::encode(*state);
    const auto back = persist::decode(written);
    require(back.has_value());
    require(persist::encode(*back) == written);
}

// The desk's UTF-8 rule and the JSON writer's must agree exactly.
void ids_the_desk_accepts_can_be_written(std::string_view id) {
    bool written = true;
    try {
        const std::string text = nlohmann::json(std::string(id)).dump();
        require(nlohmann::json::parse(text).get<std::string>() == id);
    } catch (const nlohmann::json::exception&) {
        written = false;
    }
    require(written == topology::is_utf8(id));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    round_trips_through_the_document(text);
    round_trips_through_core(text, false);
    round_trips_through_core(text, true);
    ids_the_desk_accepts_can_be_written(text);
    return 0;
}
