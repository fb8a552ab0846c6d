// zoriva-soak: Zoriva through a long session on a headless desk. Starts the
// demonstration desk and the zoriva executable on it, goes live on the
// virtual display, then for the given time sends random intents through the
// instance socket, plugs and unplugs a third monitor and keeps the windows
// moving, reads the virtual display once a second as a meeting client would,
// and now and then kills the display host. It judges the session and fails
// when any judgement fails:
// - no picture shows the never-share monitor's window;
// - after a warm-up, resident memory grows by at most 1 MB a minute;
// - at each checkpoint, with Zoriva put back as it started, its descriptors
//   and the X server's resources return to no more than at the first one
//   after the warm-up;
// - every Panic is on the display by the next frame: the picture read just
//   after the answer still stands while the windows move;
// - a host killed with SIGKILL (half of the time just after a re-park)
//   leaves no monitor of ours and gives the screen its size back.
//
//   zoriva-soak ZORIVA SECONDS
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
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
#include "ProcessFigures.hpp"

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
constexpr int ticksPerMemorySample = 300;
constexpr int ticksPerCheckpoint = 3000;
// Two kills a period: one just after the monitors changed (the host re-parks), one at random.
constexpr int ticksPerKillPeriod = 900;
constexpr int killAfterRepark = 20;
constexpr int plugSlot = 2;
constexpr auto warmUp = 120s;
constexpr double allowedGrowthKilobytesPerMinute = 1024;
// Long enough for the picture after the one being drawn when the answer came.
constexpr auto nextFrame = 70ms;
constexpr auto patience = 15s;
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
    long checkpoints = 0;
    long checkpointsMissed = 0;
    long panicsJudged = 0;
    long panicsLate = 0;
    long hostsKilled = 0;
    long hostKillsLeftBehind = 0;
};

std::size_t descriptors(pid_t process) {
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/" + std::to_string(process) + "/fd", error);
    return error ? 0 : std::size_t(std::distance(entries, std::filesystem::directory_iterator()));
}

// Every resource of every client of the server, by X-Resource: per client
// (its resource base) and type name.
std::map<std::string, std::uint64_t> xResourcesByKind(xcb_connection_t* connection) {
    const x11::Owned<xcb_res_query_clients_reply_t> clients(
        xcb_res_query_clients_reply(connection, xcb_res_query_clients(connection), nullptr));
    std::map<std::string, std::uint64_t> counts;
    if (!clients) return counts;
    for (auto each = xcb_res_query_clients_clients_iterator(clients.get()); each.rem > 0; xcb_res_client_next(&each)) {
        const x11::Owned<xcb_res_query_client_resources_reply_t> held(xcb_res_query_client_resources_reply(
            connection, xcb_res_query_client_resources(connection, each.data->resource_base), nullptr));
        if (!held) continue;
        for (auto type = xcb_res_query_client_resources_types_iterator(held.get()); type.rem > 0; xcb_res_type_next(&type)) {
            const x11::Owned<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, type.data->resource_type), nullptr));
            const std::string typeName =
                name ? std::string(xcb_get_atom_name_name(name.get()), std::size_t(xcb_get_atom_name_name_length(name.get())))
                     : std::to_string(type.data->resource_type);
            char client[16];
            std::snprintf(client, sizeof client, "%#x", each.data->resource_base);
            counts[std::string(client) + " " + typeName] += type.data->count;
        }
    }
    return counts;
}

std::uint64_t xResources(xcb_connection_t* connection) {
    std::uint64_t total = 0;
    for (const auto& [kind, count] : xResourcesByKind(connection)) total += count;
    return total;
}

// The kinds whose counts differ, as "client type before→after".
std::string differences(const std::map<std::string, std::uint64_t>& before, const std::map<std::string, std::uint64_t>& after) {
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> both;
    for (const auto& [kind, count] : before) both[kind].first = count;
    for (const auto& [kind, count] : after) both[kind].second = count;
    std::string text;
    for (const auto& [kind, counts] : both) {
        if (counts.first != counts.second) {
            text += kind + " " + std::to_string(counts.first) + "→" + std::to_string(counts.second) + "; ";
        }
    }
    return text;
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

// Least-squares slope of kilobytes over minutes; 0 with fewer than two samples.
double growthPerMinute(const std::vector<std::pair<double, long>>& samples) {
    if (samples.size() < 2) return 0;
    double meanX = 0, meanY = 0;
    for (const auto& [x, y] : samples) {
        meanX += x;
        meanY += double(y);
    }
    meanX /= double(samples.size());
    meanY /= double(samples.size());
    double covariance = 0, variance = 0;
    for (const auto& [x, y] : samples) {
        covariance += (x - meanX) * (double(y) - meanY);
        variance += (x - meanX) * (x - meanX);
    }
    return variance > 0 ? covariance / variance : 0;
}

// The display host: Zoriva's one child, its own executable run again; -1 when none runs.
pid_t hostProcess(pid_t zoriva) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 > line.size()) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == zoriva && state != 'Z') {
            return pid_t(std::stol(entry.path().filename().string()));
        }
    }
    return -1;
}

class Soak {
public:
    Soak(HeadlessDesk& desk, demo::DemoScene& scene, pid_t zoriva, std::filesystem::path socket)
        : m_desk(desk), m_scene(scene), m_zoriva(zoriva), m_socket(std::move(socket)), m_client(desk.display()) {}

    std::string send(const std::vector<std::string>& tokens) {
        std::vector<instance::Request> requests;
        for (const std::string& token : tokens) requests.push_back(instance::IntentRequest{token});
        const InstanceAnswer answer = askInstance(m_socket, requests, 10s);
        const auto* replies = std::get_if<std::vector<std::string>>(&answer);
        if (replies == nullptr) return "not running";
        for (std::size_t i = 0; i < replies->size(); ++i) {
            const bool applied = (*replies)[i] == instance::appliedReply;
            ++(applied ? m_figures.intentsApplied : m_figures.intentsRefused);
            if (applied && tokens[i] == "toggleHUD") m_hudToggled = !m_hudToggled;
        }
        return replies->size() == tokens.size() ? "" : "unanswered";
    }

    void readPicture() {
        const auto frame = ourPicture();
        if (!frame) return;
        ++m_figures.picturesRead;
        m_figures.privatePixels += privatePixels(*frame);
        if (frame->bgra != m_lastPicture) ++m_figures.picturesChanged;
        m_lastPicture = frame->bgra;
    }

    // Notes the screen's size while no monitor of ours is on it.
    void noteRoom() {
        for (const auto& screen : m_client.screens()) {
            if (host::isOurMonitorName(screen.name)) return;
        }
        if (const auto root = rootSize()) m_roomWithoutUs = *root;
    }

    void advanceScene() { m_scene.advance(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_began).count()); }

    // Called just after a Panic was answered: the picture read a frame later
    // must stand still while the windows beneath it move.
    void judgePanic() {
        std::this_thread::sleep_for(nextFrame);
        const auto first = ourPicture();
        for (int step = 0; step < 3; ++step) {
            std::this_thread::sleep_for(nextFrame);
            advanceScene();
        }
        const auto later = ourPicture();
        if (!first || !later || first->width != later->width || first->height != later->height) return;
        ++m_figures.panicsJudged;
        if (first->bgra != later->bgra) ++m_figures.panicsLate;
    }

    void sampleMemory(double minutes) { m_memory.emplace_back(minutes, residentKilobytes(m_zoriva)); }
    double memoryGrowth() const { return growthPerMinute(m_memory); }

    // Puts Zoriva back as it started. The first checkpoint after the warm-up
    // (by which pools have grown to their working size) takes the figures the
    // later ones are held to: their descriptors and the server's resources
    // must come back to no more than those.
    void checkpoint(const std::vector<std::string>& startingTokens, bool warm) {
        std::vector<std::string> tokens = startingTokens;
        if (m_hudToggled) tokens.push_back("toggleHUD");
        if (!send(tokens).empty()) return;
        if (!warm) return;
        if (!m_baseline) {
            std::this_thread::sleep_for(5s);  // the first frames after the change settle
            m_baseline = figures();
            m_baselineResources = xResourcesByKind(m_desk.connection());
            return;
        }
        const auto back = [&](const Figures& now) {
            return now.descriptors <= m_baseline->descriptors && now.xResources <= m_baseline->xResources;
        };
        const auto deadline = std::chrono::steady_clock::now() + patience;
        Figures now = figures();
        while (!back(now) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(tick);
            advanceScene();
            now = figures();
        }
        ++m_figures.checkpoints;
        if (!back(now)) {
            ++m_figures.checkpointsMissed;
            std::cout << "Checkpoint missed: " << now.descriptors << " descriptors against " << m_baseline->descriptors
                      << ", " << now.xResources << " X resources against " << m_baseline->xResources << ": "
                      << differences(m_baselineResources, xResourcesByKind(m_desk.connection())) << std::endl;
        }
    }

    // Kills the display host and waits until no monitor of ours is left and
    // the screen is no larger than the real monitors need.
    void killHost(bool afterRepark) {
        const pid_t host = hostProcess(m_zoriva);
        if (host < 0 || ::kill(host, SIGKILL) != 0) {
            std::cout << "No display host to kill" << std::endl;
            return;
        }
        ++m_figures.hostsKilled;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!cleanedUp() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        if (!cleanedUp()) {
            ++m_figures.hostKillsLeftBehind;
            std::cout << "A host killed " << (afterRepark ? "after a re-park" : "at random")
                      << " left its monitor or the screen's room behind: screen " << m_lastRoot.first << "×"
                      << m_lastRoot.second << " where " << m_lastRoom.first << "×" << m_lastRoom.second
                      << " would do" << std::endl;
        }
    }

    Figures figures() {
        m_figures.residentKilobytes = residentKilobytes(m_zoriva);
        m_figures.descriptors = descriptors(m_zoriva);
        m_figures.xResources = xResources(m_desk.connection());
        return m_figures;
    }

private:
    std::optional<x11::testing::SharedFrame> ourPicture() {
        try {
            for (const auto& screen : m_client.screens()) {
                if (host::isOurMonitorName(screen.name)) return m_client.capture(screen);
            }
        } catch (const std::runtime_error&) {
            // Gone between listing and reading: a canvas change restarts the display.
        }
        return std::nullopt;
    }

    std::optional<std::pair<std::uint16_t, std::uint16_t>> rootSize() {
        xcb_connection_t* c = m_desk.connection();
        const x11::Owned<xcb_get_geometry_reply_t> root(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, m_desk.root()), nullptr));
        if (!root) return std::nullopt;
        return std::pair{root->width, root->height};
    }

    // No monitor of ours, and the screen no larger than the real monitors
    // need or than it was before our monitor came.
    bool cleanedUp() {
        std::int32_t width = m_roomWithoutUs.first, height = m_roomWithoutUs.second;
        for (const auto& screen : m_client.screens()) {
            if (host::isOurMonitorName(screen.name)) return false;
            width = std::max(width, screen.x + screen.width);
            height = std::max(height, screen.y + screen.height);
        }
        const auto root = rootSize();
        if (!root) return false;
        m_lastRoot = *root;
        m_lastRoom = {width, height};
        return root->first <= width && root->second <= height;
    }

    std::pair<std::int32_t, std::int32_t> m_roomWithoutUs{0, 0};  // the screen's size when last seen without our monitor
    std::pair<std::uint16_t, std::uint16_t> m_lastRoot{};
    std::pair<std::int32_t, std::int32_t> m_lastRoom{};
    HeadlessDesk& m_desk;
    demo::DemoScene& m_scene;
    pid_t m_zoriva;
    std::filesystem::path m_socket;
    MeetingClient m_client;
    const std::chrono::steady_clock::time_point m_began = std::chrono::steady_clock::now();
    Figures m_figures{};
    std::optional<Figures> m_baseline;
    std::map<std::string, std::uint64_t> m_baselineResources;
    std::vector<std::pair<double, long>> m_memory;  // minutes since the start, resident kilobytes
    std::vector<std::uint8_t> m_lastPicture;
    bool m_hudToggled = false;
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

        Soak soak(desk, scene, process, instancePaths().socket);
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
        // How Zoriva starts, and is put back at every checkpoint.
        const std::vector<std::string> starting = {
            "restoreFromPanic", "setNeverShare:true:" + displays[2], "setNeverShare:false:" + displays[0],
            "setNeverShare:false:" + displays[1], "setShared:true:" + displays[0], "setShared:true:" + displays[1],
            "setBlank:false:" + displays[0], "setBlank:false:" + displays[1], "setCanvas:1920x1080",
            "setLayout:split", "setLens:off", "setRoute:stageWindow:false", "setRoute:virtualDisplay:true",
            "openMainWindow", "goLive"};
        soak.noteRoom();
        soak.send({"toggleHUD", "toggleHUD"});  // the HUD's window exists from the start
        soak.checkpoint(starting, false);
        print("Start", soak.figures());

        std::mt19937 random(20261213);
        std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
        std::uniform_int_distribution<int> randomKill(ticksPerKillPeriod / 2, ticksPerKillPeriod - 50);
        const auto start = std::chrono::steady_clock::now();
        const auto warmedUp = std::min<std::chrono::steady_clock::duration>(warmUp, seconds / 4);
        bool plugged = false;
        int nextRandomKill = randomKill(random);
        for (int ticks = 1; std::chrono::steady_clock::now() - start < seconds; ++ticks) {
            std::this_thread::sleep_for(tick);
            soak.advanceScene();
            soak.noteRoom();
            if (ticks % ticksPerIntent == 0) {
                const std::string& token = tokens[pick(random)];
                if (!soak.send({token}).empty()) break;
                if (token == "panic") soak.judgePanic();
            }
            if (ticks % ticksPerPicture == 0) soak.readPicture();
            if (ticks % ticksPerPlug == 0) {
                if (plugged) desk.unplug(plugSlot);
                else desk.plug(plugSlot, {.x = 3200, .width = 1024, .height = 768});
                plugged = !plugged;
            }
            const int inPeriod = ticks % ticksPerKillPeriod;
            if (inPeriod == ticksPerPlug + killAfterRepark || inPeriod == nextRandomKill) {
                soak.killHost(inPeriod != nextRandomKill);
                if (inPeriod == nextRandomKill) nextRandomKill = randomKill(random);
                soak.send({"setRoute:virtualDisplay:true", "goLive"});
            }
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (ticks % ticksPerMemorySample == 0 && elapsed >= warmedUp) {
                soak.sampleMemory(std::chrono::duration<double>(elapsed).count() / 60);
            }
            if (ticks % ticksPerCheckpoint == 0) {
                if (plugged) desk.unplug(plugSlot);
                plugged = false;
                soak.checkpoint(starting, std::chrono::steady_clock::now() - start >= warmedUp);
            }
            if (ticks % 600 == 0) print("Running", soak.figures());
            if (!zorivaRuns(process)) break;
        }
        if (plugged) desk.unplug(plugSlot);
        soak.sampleMemory(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60);
        soak.checkpoint(starting, true);
        soak.send({"goToSlate"});
        const Figures end = soak.figures();
        print("End", end);
        const bool survived = zorivaRuns(process);
        if (survived) soak.send({"quit"});
        int status = 0;
        ::waitpid(process, &status, 0);
        std::cout << (survived ? "Zoriva ran to the end" : "Zoriva ended early") << "; it exited with status "
                  << (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)) << std::endl;

        const double growth = soak.memoryGrowth();
        std::cout << "Resident memory grew " << growth << " kB a minute after the warm-up; " << end.checkpoints
                  << " checkpoints, " << end.checkpointsMissed << " missed; " << end.panicsJudged << " panics judged, "
                  << end.panicsLate << " late; " << end.hostsKilled << " hosts killed, " << end.hostKillsLeftBehind
                  << " left something behind" << std::endl;
        std::vector<std::string> failures;
        if (!survived || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failures.push_back("Zoriva did not run and quit cleanly");
        if (end.privatePixels > 0) failures.push_back("a picture showed the never-share monitor's window");
        if (growth > allowedGrowthKilobytesPerMinute) failures.push_back("resident memory kept growing");
        if (end.checkpointsMissed > 0) failures.push_back("descriptors or X resources did not return");
        if (end.panicsLate > 0) failures.push_back("a Panic was not on the display by the next frame");
        if (end.hostKillsLeftBehind > 0) failures.push_back("a killed host left a monitor or room behind");
        for (const std::string& failure : failures) std::cout << "FAILED: " << failure << std::endl;
        return failures.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "zoriva-soak: " << error.what() << "\n";
        return 1;
    }
}
