// zoriva-demo-desk: the desk `scripts/run` shows Zoriva on when there is no
// display. Starts a headless X server with two monitors and moving windows,
// writes its display name (":N") to DISPLAY_FILE, and once a second reads the
// virtual monitor Zoriva shows, the way a meeting client does, into
// PICTURE.png, printing the file's path. Ends on SIGINT or SIGTERM.
//
//   zoriva-demo-desk DISPLAY_FILE PICTURE.png
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "DemoScene.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/x11/testing/FrameImages.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"

namespace {

using namespace zoriva;
using x11::testing::MeetingClient;
using x11::testing::SharedScreen;

constexpr auto tick = std::chrono::milliseconds(100);
constexpr int ticksPerPicture = 10;

std::optional<SharedScreen> virtualScreen(MeetingClient& client) {
    for (const SharedScreen& screen : client.screens()) {
        if (host::isOurMonitorName(screen.name)) return screen;
    }
    return std::nullopt;
}

// Replaces `path` whole, so a viewer never opens half a picture.
void writePicture(MeetingClient& client, const std::filesystem::path& path, bool& saidWaiting) {
    const auto screen = virtualScreen(client);
    if (!screen) {
        if (!saidWaiting) std::cout << "Waiting for Zoriva's virtual display…" << std::endl;
        saidWaiting = true;
        return;
    }
    saidWaiting = false;
    const std::filesystem::path partial = path.string() + ".partial.png";
    x11::testing::writeFramePng(partial, client.capture(*screen));
    std::filesystem::rename(partial, path);
    std::cout << path.string() << std::endl;
}

// Waits one tick for SIGINT or SIGTERM; true when one came.
bool signalledWithin(const sigset_t& signals, std::chrono::milliseconds wait) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    const timespec timeout{.tv_sec = time_t(nanoseconds / 1'000'000'000), .tv_nsec = long(nanoseconds % 1'000'000'000)};
    return sigtimedwait(&signals, nullptr, &timeout) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zoriva-demo-desk DISPLAY_FILE PICTURE.png\n";
        return 64;
    }
    try {
        x11::testing::HeadlessDesk desk({.monitors = demo::demoMonitors()});
        demo::DemoScene scene(desk);
        // Blocked only now, so the X server keeps the default dispositions.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        sigprocmask(SIG_BLOCK, &signals, nullptr);

        std::ofstream(argv[1]) << desk.display() << "\n";
        MeetingClient client(desk.display());
        const auto start = std::chrono::steady_clock::now();
        bool saidWaiting = false;
        for (int ticks = 1; !signalledWithin(signals, tick); ++ticks) {
            scene.advance(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (ticks % ticksPerPicture != 0) continue;
            try {
                writePicture(client, argv[2], saidWaiting);
            } catch (const std::runtime_error& error) {
                // The monitor can go between listing and reading; the next second tries again.
                std::cout << "Could not read the virtual display: " << error.what() << std::endl;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "zoriva-demo-desk: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
