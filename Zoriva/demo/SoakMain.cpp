// zoriva-soak: Zoriva through a long session on a headless desk. Starts the
// demonstration desk and the zoriva executable on it, goes live on the
// virtual display, then for the given time sends random intents through the
// instance socket, plugs and unplugs a third monitor and keeps the windows
// moving, and reads the virtual display once a second as a meeting client
// would. The third monitor is marked never-share and shows a window of its
// own colour: every picture read is searched for it. Prints Zoriva's memory,
// descriptors, the X server's resources and the pictures read, at the start
// and at the end, then quits Zoriva; fails when a picture showed the
// never-share monitor's window.
//
//   zoriva-soak ZORIVA SECONDS
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <xcb/res.h>

#include "DemoScene.hpp"
#include "InstanceClient.hpp"
#include "InstanceDirectory.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

extern char** environ;

namespace {

using namespace zoriva;
using namespace std::chrono_literals;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;

constexpr auto tick = 100ms;
constexpr int ticksPerIntent = 5;
constexpr int ticksPerPicture = 10;
constexpr int ticksPerPlug = 300;
constexpr int plugSlot = 2;
// The never-share monitor's window: far from the demo's and the Stage's colours.
constexpr std::uint32_t privateColour = 0x10F0F0;
constexpr int colourTolerance = 16;

// Everything but quitting and the per-display tokens, which are added with the desk's identities.
const std::vector<std::string> plainTokens = {
    "goLive", "goToSlate", "toggleLive", "toggleHold", "panic", "restoreFromPanic", "spotlightNumber:1",
    "spotlightNumber:2", "spotlightPrevious", "spotlightUnderCursor", "toggleSpotlightLock", "adjustSpotlightSize:1",
    "adjustSpotlightSize:-1", "toggleSharedNumber:1", "toggleSharedNumber:2", "setLayout:desk", "setLayout:spotlight",
    "setLayout:split", "setLayout:inset", "setLayout:solo", "setLens:auto", "setLens:off", "setLens:zoom:2",
    "stepLensZoom", "lensToFrontWindow", "setFollow:actions", "setFollow:cursor", "setFollow:window",
    "toggleFollow", "toggleDeskLift", "blankUnderCursor", "saveScene:1", "recallScene:1", "setCanvas:1280x720",
    "setCanvas:1920x1080", "setRoute:stageWindow:true", "setRoute:stageWindow:false",
    "setRoute:virtualDisplay:true", "toggleHUD", "openMainWindow"};

struct Figures {
    long residentKilobytes = 0;
    std::size_t descriptors = 0;
    std::uint64_t xResources = 0;
    long picturesRead = 0;
    long picturesChanged = 0;
    long intentsApplied = 0;
    long intentsRefused = 0;
    long privatePixels = 0;  // pixels of the never-share monitor's window in the pictures read
};

long residentKilobytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

std::size_t descriptors(pid_t process) {
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/" + std::to_string(process) + "/fd", error);
    return error ? 0 : std::size_t(std::distance(entries, std::filesystem::directory_iterator()));
}

// Every resource of every client of the server, by X-Resource.
std::uint64_t xResources(xcb_connection_t* connection) {
    const x11::Owned<xcb_res_query_clients_reply_t> clients(
        xcb_res_query_clients_reply(connection, xcb_res_query_clients(connection), nullptr));
    std::uint64_t total = 0;
    if (!clients) return total;
    for (auto each = xcb_res_query_clients_clients_iterator(clients.get()); each.rem > 0; xcb_res_client_next(&each)) {
        const x11::Owned<xcb_res_query_client_resources_reply_t> held(xcb_res_query_client_resources_reply(
            connection, xcb_res_query_client_resources(connection, each.data->resource_base), nullptr));
        if (!held) continue;
        for (auto type = xcb_res_query_client_resources_types_iterator(held.get()); type.rem > 0; xcb_res_type_next(&type)) {
            total += type.data->count;
        }
    }
    return total;
}

void print(const char* when, const Figures& figures) {
    std::cout << when << ": resident " << figures.residentKilobytes << " kB, " << figures.descriptors
              << " descriptors, " << figures.xResources << " X resources on the server, " << figures.picturesRead
              << " pictures read (" << figures.picturesChanged << " changed), intents " << figures.intentsApplied
              << " applied, " << figures.intentsRefused << " refused, " << figures.privatePixels
              << " never-share pixels" << std::endl;
}

pid_t spawnZoriva(const std::string& zoriva, const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* arguments[] = {const_cast<char*>(zoriva.c_str()), nullptr};
    pid_t process = -1;
    const int failed = posix_spawn(&process, zoriva.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : process;
}

std::int64_t privatePixels(const x11::testing::SharedFrame& frame) {
    std::int64_t found = 0;
    for (std::int32_t y = 0; y < frame.height; ++y) {
        for (std::int32_t x = 0; x < frame.width; ++x) {
            const std::uint32_t rgb = frame.rgb(x, y);
            bool near = true;
            for (const int shift : {16, 8, 0}) {
                near = near && std::abs(int(rgb >> shift & 0xFF) - int(privateColour >> shift & 0xFF)) <= colourTolerance;
            }
            found += near ? 1 : 0;
        }
    }
    return found;
}

class Soak {
public:
    Soak(HeadlessDesk& desk, pid_t zoriva, std::filesystem::path socket)
        : m_desk(desk), m_zoriva(zoriva), m_socket(std::move(socket)), m_client(desk.display()) {}

    std::string send(const std::vector<std::string>& tokens) {
        std::vector<instance::Request> requests;
        for (const std::string& token : tokens) requests.push_back(instance::IntentRequest{token});
        const InstanceAnswer answer = askInstance(m_socket, requests, 10s);
        const auto* replies = std::get_if<std::vector<std::string>>(&answer);
        if (replies == nullptr) return "not running";
        for (const std::string& reply : *replies) ++(reply == instance::appliedReply ? m_figures.intentsApplied : m_figures.intentsRefused);
        return replies->size() == tokens.size() ? "" : "unanswered";
    }

    void readPicture() {
        for (const auto& screen : m_client.screens()) {
            if (!host::isOurMonitorName(screen.name)) continue;
            try {
                const auto frame = m_client.capture(screen);
                ++m_figures.picturesRead;
                m_figures.privatePixels += privatePixels(frame);
                if (frame.bgra != m_lastPicture) ++m_figures.picturesChanged;
                m_lastPicture = frame.bgra;
            } catch (const std::runtime_error&) {
                // Gone between listing and reading: a canvas change restarts the display.
            }
        }
    }

    Figures figures() {
        m_figures.residentKilobytes = residentKilobytes(m_zoriva);
        m_figures.descriptors = descriptors(m_zoriva);
        m_figures.xResources = xResources(m_desk.connection());
        return m_figures;
    }

private:
    HeadlessDesk& m_desk;
    pid_t m_zoriva;
    std::filesystem::path m_socket;
    MeetingClient m_client;
    Figures m_figures{};
    std::vector<std::uint8_t> m_lastPicture;
};

bool zorivaRuns(pid_t process) { return ::waitpid(process, nullptr, WNOHANG) == 0; }

// Monitors the soak can tell apart: an EDID with a serial number of its own per slot.
std::string giveIdentity(HeadlessDesk& desk, int slot) {
    const auto serial = std::uint32_t(slot + 1);
    desk.setEdid(slot, x11::testing::makeEdid({.serial = serial}));
    char id[48];
    std::snprintf(id, sizeof id, "edid-%04X-0000-%08X", unsigned(x11::testing::packedManufacturer("ZRV")), serial);
    return id;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zoriva-soak ZORIVA SECONDS\n";
        return 64;
    }
    const std::string zoriva = argv[1];
    const auto seconds = std::chrono::seconds(std::stol(argv[2]));
    try {
        HeadlessDesk desk({.monitors = demo::demoMonitors()});
        demo::DemoScene scene(desk);
        const std::string displays[] = {giveIdentity(desk, 0), giveIdentity(desk, 1), giveIdentity(desk, plugSlot)};
        desk.openWindow({.x = 3300, .y = 100, .width = 800, .height = 560, .colour = privateColour,
                         .title = "Private", .overrideRedirect = true});
        ::setenv("DISPLAY", desk.display().c_str(), 1);
        const std::filesystem::path home = std::filesystem::path(desk.directory()) / "soak";
        std::filesystem::create_directories(home / "runtime");
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        ::setenv("ZORIVA_INSTANCE_ROOT", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        const std::filesystem::path log = std::filesystem::current_path() / "zoriva-soak.log";
        const pid_t process = spawnZoriva(zoriva, log);
        if (process < 0) throw std::runtime_error("cannot start " + zoriva);
        std::cout << "Zoriva (pid " << process << ") on " << desk.display() << "; its log: " << log.string() << std::endl;

        Soak soak(desk, process, instancePaths().socket);
        for (int attempt = 0; !std::filesystem::exists(instancePaths().socket) && attempt < 100; ++attempt) {
            std::this_thread::sleep_for(tick);
        }
        std::vector<std::string> tokens = plainTokens;
        for (const std::string& id : {displays[0], displays[1]}) {
            for (const char* flag : {"true", "false"}) {
                tokens.push_back(std::string("setShared:") + flag + ":" + id);
                tokens.push_back(std::string("setBlank:") + flag + ":" + id);
                tokens.push_back(std::string("setNeverShare:") + flag + ":" + id);
            }
        }
        tokens.push_back("setShared:true:" + displays[2]);
        soak.send({"setNeverShare:true:" + displays[2], "setShared:true:" + displays[0],
                   "setShared:true:" + displays[1], "setRoute:virtualDisplay:true", "goLive"});
        std::this_thread::sleep_for(5s);  // let the first frames and caches settle before measuring
        print("Start", soak.figures());

        std::mt19937 random(20261213);
        std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
        const auto start = std::chrono::steady_clock::now();
        bool plugged = false;
        for (int ticks = 1; std::chrono::steady_clock::now() - start < seconds; ++ticks) {
            std::this_thread::sleep_for(tick);
            scene.advance(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (ticks % ticksPerIntent == 0 && !soak.send({tokens[pick(random)]}).empty()) break;
            if (ticks % ticksPerPicture == 0) soak.readPicture();
            if (ticks % ticksPerPlug == 0) {
                if (plugged) desk.unplug(plugSlot);
                else desk.plug(plugSlot, {.x = 3200, .width = 1024, .height = 768});
                plugged = !plugged;
            }
            if (ticks % 600 == 0) print("Running", soak.figures());
            if (!zorivaRuns(process)) break;
        }
        if (plugged) desk.unplug(plugSlot);
        soak.send({"goToSlate"});
        std::this_thread::sleep_for(2s);
        print("End", soak.figures());
        const bool survived = zorivaRuns(process);
        if (survived) soak.send({"quit"});
        int status = 0;
        ::waitpid(process, &status, 0);
        std::cout << (survived ? "Zoriva ran to the end" : "Zoriva ended early") << "; it exited with status "
                  << (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)) << std::endl;
        const bool keptPrivate = soak.figures().privatePixels == 0;
        if (!keptPrivate) std::cout << "A picture showed the never-share monitor's window" << std::endl;
        return survived && keptPrivate && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "zoriva-soak: " << error.what() << "\n";
        return 1;
    }
}
