// Holds the X screen saver off (MIT-SCREEN-SAVER Suspend) for as long as it
// lives, on a connection of its own: the server ends a client's suspension
// when its connection closes, so not even a crash leaves the saver held off.
#pragma once

#include <memory>
#include <string>

namespace zoriva {

namespace x11 {
class X11Connection;
}

class ScreenSaverSuspension {
public:
    // Suspends the saver of $DISPLAY. None, with why in `error`, when the
    // display cannot be reached, lacks MIT-SCREEN-SAVER 1.1 or refuses.
    static std::unique_ptr<ScreenSaverSuspension> begin(std::string& error);
    ~ScreenSaverSuspension();
    ScreenSaverSuspension(const ScreenSaverSuspension&) = delete;
    ScreenSaverSuspension& operator=(const ScreenSaverSuspension&) = delete;

private:
    explicit ScreenSaverSuspension(std::unique_ptr<x11::X11Connection> connection);

    std::unique_ptr<x11::X11Connection> m_connection;
};

}  // namespace zoriva
