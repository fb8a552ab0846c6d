// The facts SessionChoice decides on: the session's environment variables,
// and whether mutter's DisplayConfig is on the session bus. The bus is asked
// only under Wayland, so an X11 session never starts one.
#pragma once

#include <functional>

#include <QDBusConnection>

#include "SessionChoice.hpp"

namespace zoriva {

// `bus` is called at most once, under Wayland.
SessionEnvironment readSessionEnvironment(const std::function<QDBusConnection()>& bus);

}  // namespace zoriva
