// Reads the reply of org.gnome.Mutter.DisplayConfig.GetCurrentState. The
// reply comes from another process: an error, or a signature other than
// mutter's, is refused whole with a reason; properties of an unexpected type
// count as absent. What the values mean is left to the reader of the state.
#pragma once

#include <optional>
#include <string>

#include <QDBusMessage>

#include "zoriva/wayland/DisplayConfigState.hpp"

namespace zoriva::wayland {

struct CurrentStateReading {
    std::optional<DisplayConfigState> state{};
    std::string refusal{};  // why there is no state, when there is none
};

// "ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}"
extern const char* const currentStateSignature;

CurrentStateReading readCurrentState(const QDBusMessage& reply);

}  // namespace zoriva::wayland
