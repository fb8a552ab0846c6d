// Application launches on X11: a top-level window mapping is the moment a
// program shows itself, so each root MapNotify reports the window's class
// and process. (At CreateNotify a client has often not named its class yet.)
// Runs on a connection and thread of its own until destroyed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "zoriva/capture/CaptureBackend.hpp"

namespace zoriva {

class X11LaunchWatcher {
public:
    // None when the X display cannot be reached.
    static std::shared_ptr<X11LaunchWatcher> start(const std::optional<std::string>& displayName,
                                                   CaptureBackend::LaunchHandler handler);
    ~X11LaunchWatcher();
    X11LaunchWatcher(const X11LaunchWatcher&) = delete;
    X11LaunchWatcher& operator=(const X11LaunchWatcher&) = delete;

    struct Watch;

private:
    explicit X11LaunchWatcher(std::unique_ptr<Watch> watch);

    std::shared_ptr<Watch> m_watch;
    std::thread m_thread;
};

}  // namespace zoriva
