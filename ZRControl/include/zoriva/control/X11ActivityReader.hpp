// Reads XInput 2 raw events (every button, key, wheel and pointer move on
// every device, whichever window they go to) on a connection and a thread of
// its own, so a flood of raw events never reaches the main thread's queue.
// Raw events come through the master devices, so keyboards and mice that are
// unplugged and plugged again keep reporting.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "zoriva/control/RawInputEvent.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11ActivityReader {
public:
    // Called on the reader thread.
    using Handler = std::function<void(RawInput)>;

    // Connects to `display` and starts reading; none, logged, when the server
    // is unreachable or lacks XInput 2.2.
    static std::unique_ptr<X11ActivityReader> start(const std::string& display, Handler handler);

    // Stops the thread and closes the connection.
    ~X11ActivityReader();
    X11ActivityReader(const X11ActivityReader&) = delete;
    X11ActivityReader& operator=(const X11ActivityReader&) = delete;

private:
    X11ActivityReader(std::unique_ptr<x11::X11Connection> connection, int wake, Handler handler);

    void run();
    void handle(const xcb_generic_event_t& event);
    void decode(const xcb_generic_event_t& event);
    const std::vector<std::uint16_t>& scrollValuators(std::uint16_t device);

    std::unique_ptr<x11::X11Connection> m_connection;
    int m_wake;  // an eventfd written to stop the thread
    Handler m_handler;
    // Reader thread only: each source device's scroll axes, forgotten when devices change.
    std::unordered_map<std::uint16_t, std::vector<std::uint16_t>> m_scrollValuators;
    bool m_reportedMalformed = false;
    std::thread m_thread;
};

}  // namespace zoriva
