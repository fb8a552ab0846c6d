// zoriva-bench-live: what the running application costs, measured as a
// presenter runs it. Starts a headless desk of two monitors whose windows
// change every frame, measures the X server drawing them alone, then ffmpeg
// grabbing both monitors (x11grab over MIT-SHM) and composing the same Split
// (swscale's area filter, overlay), then the release zoriva live on its
// virtual display through the instance socket: Split, Spotlight and Desk with
// the desk moving, the desk still, the slate, the latency from a change on the
// monitors to the same change in the picture a meeting client reads, and from
// panic to a blank picture.
//
// CPU is read from /proc/PID/stat (user and system time, all threads) of
// zoriva, its display host, the X server and ffmpeg; the X server's cost of
// drawing the desk alone is taken off both. Frames delivered are the drawings
// that reach the virtual display's cover window (DAMAGE), per second.
//
//   zoriva-bench-live ZORIVA [--seconds S] [--monitors WxH,WxH] [--hz N]
//                     [--changes N] [--panics N] [--layouts split,spotlight,desk]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "InstanceClient.hpp"
#include "InstanceDirectory.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/DeskWindows.hpp"
#include "zoriva/x11/testing/DrawingWatch.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"
#include "ProcessFigures.hpp"

// The current environment is passed to every spawned program, so the DISPLAY, XDG and preload
// variables set in run reach it.
extern char** environ;

namespace {

using namespace zoriva;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using x11::testing::DeskMonitor;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;
using x11::testing::SharedScreen;

// How long each change is left to take effect before a measurement or a latency run starts.
constexpr auto settle = 3s;
// The desk's colours while it stands for latency and panic: far from each other and the Stage's.
constexpr std::uint32_t deskGreen = 0x20E020;
constexpr std::uint32_t deskMagenta = 0xE020E0;
// The largest difference allowed in each of red, green and blue for near to count two colours as
// the same.
constexpr int colourTolerance = 40;

struct Options {
    std::string zoriva;
    double seconds = 20;
    std::vector<DeskMonitor> monitors{{.width = 1920, .height = 1080, .primary = true},
                                      {.x = 1920, .width = 2560, .height = 1440}};
    int hz = 60;
    int changes = 300;
    int panics = 40;
    std::vector<std::string> layouts{"split", "spotlight", "desk"};
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

// Options come as name and value pairs after the program path, and a final name with no value is
// ignored. A bad number throws from std::stoi or std::stod, and an unknown name throws; both end
// in main's error line. --monitors lays the sizes out left to right from x 0 and makes the first
// primary: 1280x720,800x600 gives monitors at x 0 and 1280.
Options parse(int argc, char** argv) {
    if (argc < 2) throw std::runtime_error("usage: zoriva-bench-live ZORIVA [--seconds S] [--monitors WxH,WxH] "
                                           "[--hz N] [--changes N] [--panics N] [--layouts a,b]");
    Options options{.zoriva = argv[1]};
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--seconds") options.seconds = std::stod(value);
        else if (name == "--hz") options.hz = std::stoi(value);
        else if (name == "--changes") options.changes = std::stoi(value);
        else if (name == "--panics") options.panics = std::stoi(value);
        else if (name == "--layouts") options.layouts = split(value, ',');
        else if (name == "--monitors") {
            options.monitors.clear();
            std::int32_t x = 0;
            for (const std::string& size : split(value, ',')) {
                const auto by = size.find('x');
                const auto width = std::uint16_t(std::stoi(size.substr(0, by)));
                const auto height = std::uint16_t(std::stoi(size.substr(by + 1)));
                options.monitors.push_back({.x = x, .width = width, .height = height, .primary = x == 0});
                x += width;
            }
        } else {
            throw std::runtime_error("unknown option " + name);
        }
    }
    return options;
}

// User plus system time of every thread, in seconds.
double cpuSeconds(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The command name in parentheses may hold spaces, so fields are split after the last ')'.
    // values[0] is then the state, field 3, and values[11] and values[12] are utime and stime,
    // fields 14 and 15, in clock ticks. A process that is gone or a short line gives 0.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
    if (values.size() < 13) return 0;
    return double(std::stoll(values[11]) + std::stoll(values[12])) / double(::sysconf(_SC_CLK_TCK));
}

std::string commandLine(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    // The arguments are separated by NULs and are joined with spaces here.
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// The desk's X server: the Xorg whose command line names the desk's directory.
pid_t serverOf(const HeadlessDesk& desk) {
    // Walks the numeric entries of /proc and returns the first whose command line contains "Xorg
    // -config" followed by the desk's directory; throws when none does.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string line = commandLine(pid_t(std::stol(name)));
        if (line.find("Xorg -config " + desk.directory()) != std::string::npos) return pid_t(std::stol(name));
    }
    throw std::runtime_error("the desk's Xorg is not in /proc");
}

std::vector<pid_t> childrenOf(pid_t process) {
    std::vector<pid_t> children;
    std::error_code error;
    // The error_code form makes a process that has already exited yield no children instead of
    // throwing; the children file of every thread is read.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        std::ifstream file(task.path() / "children");
        for (pid_t child = 0; file >> child;) children.push_back(child);
    }
    return children;
}

// Starts a program found through PATH with the current environment. Its standard output goes to
// `output`, created or truncated and owner-only, and standard error is joined to it. Throws when
// the program cannot start.
pid_t spawn(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t process = -1;
    const int failed = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + arguments[0]);
    return process;
}

// Asks the process to end and waits for it, so the call blocks until the process has exited.
void end(pid_t process) {
    ::kill(process, SIGTERM);
    ::waitpid(process, nullptr, 0);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    // Nearest rank is index ceil(p/100 n) - 1, clamped to the list. With 40 values, p99 gives
    // ceil(39.6) - 1 = 39, the largest, and p50 gives 19. p100 always gives the largest, and an
    // empty list gives NaN.
    const auto index = std::size_t(std::clamp(std::ceil(p / 100 * double(values.size())) - 1, 0.0, double(values.size() - 1)));
    return values[index];
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Fills each monitor with a window of its own and recolours them all, `hz`
// times a second while running, on a connection of its own.
class MovingDesk {
public:
    // The connection is its own, so the drawing thread never shares the desk's connection. The
    // period is 1/hz seconds, about 16.7 ms at 60.
    MovingDesk(const HeadlessDesk& desk, const std::vector<xcb_window_t>& windows, int hz)
        : m_connection(xcb_connect(desk.display().c_str(), nullptr)), m_windows(windows), m_period(1s / double(hz)) {}
    // The thread is stopped before the connection it writes to is closed.
    ~MovingDesk() {
        stop();
        xcb_disconnect(m_connection);
    }
    MovingDesk(const MovingDesk&) = delete;
    MovingDesk& operator=(const MovingDesk&) = delete;

    void start() {
        // Stopping first keeps at most one drawing thread running, and each start begins again at
        // step 0.
        stop();
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }
    void stop() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
    }
    // Every window `colour` now, once the server has drawn it.
    void paint(std::uint32_t colour) {
        for (const xcb_window_t window : m_windows) recolour(window, colour);
        // GetInputFocus is a round trip, so when its reply arrives the server has handled every
        // recolour before it. run calls this only while the drawing thread is stopped, as both use
        // m_connection.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    void recolour(xcb_window_t window, std::uint32_t colour) {
        xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXEL, &colour);
        // Zero width and height clear to the window's edges, so the whole window is redrawn in the
        // new background.
        xcb_clear_area(m_connection, 0, window, 0, 0, 0, 0);
    }
    void run() {
        auto next = Clock::now();
        for (std::uint32_t step = 0; m_running; ++step) {
            // grey cycles through 40 to 199. Red is grey, green is 200 - grey and blue is 90 per
            // window index, so step 0 gives 0x28A000 for the first window and 0x28A05A for the
            // second.
            const std::uint32_t grey = 40 + step % 160;
            for (std::size_t i = 0; i < m_windows.size(); ++i) recolour(m_windows[i], grey << 16 | (200 - grey) << 8 | std::uint32_t(i) * 90);
            xcb_flush(m_connection);
            // Advancing an absolute deadline holds the rate at hz even when a step runs late,
            // instead of adding each step's delay.
            next += std::chrono::duration_cast<Clock::duration>(m_period);
            std::this_thread::sleep_until(next);
        }
        // A last round trip, so every recolour sent has been handled before stop returns.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    std::vector<xcb_window_t> m_windows;
    std::chrono::duration<double> m_period;
    std::atomic<bool> m_running = false;
    std::thread m_thread;
};

// Drawings that reach a window, counted on a thread of their own.
class DrawingCounter {
public:
    // The watch is opened and read on the counter's own thread, and each wait is given 50 ms.
    // m_running and m_count are declared before m_thread, so both hold their values before the
    // thread starts.
    DrawingCounter(const std::string& display, xcb_window_t window)
        : m_thread([this, display, window] {
              x11::testing::DrawingWatch watch(display, window);
              while (m_running) {
                  watch.awaitNext(50ms);
                  m_count = watch.count();
              }
          }) {}
    ~DrawingCounter() {
        m_running = false;
        m_thread.join();
    }
    DrawingCounter(const DrawingCounter&) = delete;
    DrawingCounter& operator=(const DrawingCounter&) = delete;
    long count() const { return m_count; }

private:
    std::atomic<bool> m_running = true;
    std::atomic<long> m_count = 0;
    std::thread m_thread;
};

// ffmpeg's frames so far, from its -progress file.
long ffmpegFrames(const std::filesystem::path& progress) {
    // The progress file gains a block of key=value lines per update; the last frame= line read is
    // the latest count, and a missing file gives 0.
    std::ifstream file(progress);
    long frames = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("frame=", 0) == 0) frames = std::stol(line.substr(6));
    }
    return frames;
}

struct Measured {
    std::map<std::string, double> cpu;  // CPU-seconds per second, by process
    double framesPerSecond = 0;
    double p5FramesPerSecond = 0;
    // CPU-seconds per second of every process together, less the X server's cost of drawing the
    // desk alone.
    double total(double deskDrawing) const {
        double sum = -deskDrawing;
        for (const auto& [name, value] : cpu) sum += value;
        return sum;
    }
};

Measured measure(double seconds, const std::map<std::string, pid_t>& processes, const std::function<long()>& frames) {
    std::map<std::string, double> before;
    for (const auto& [name, process] : processes) before[name] = cpuSeconds(process);
    const auto start = Clock::now();
    const long firstFrames = frames ? frames() : 0;
    std::vector<double> perSecond;
    long lastFrames = firstFrames;
    for (int second = 1; second <= int(seconds); ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        const long now = frames ? frames() : 0;
        perSecond.push_back(double(now - lastFrames));
        lastFrames = now;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Measured measured;
    for (const auto& [name, process] : processes) measured.cpu[name] = (cpuSeconds(process) - before[name]) / elapsed;
    measured.framesPerSecond = double(lastFrames - firstFrames) / elapsed;
    measured.p5FramesPerSecond = percentile(perSecond, 5);
    return measured;
}

void report(const std::string& name, const Measured& measured, double deskDrawing,
            std::optional<double> baselinePerFrame = std::nullopt) {
    std::printf("%-28s", name.c_str());
    for (const auto& [process, value] : measured.cpu) std::printf(" %s %.3f", process.c_str(), value);
    const double total = measured.total(deskDrawing);
    std::printf(" | less desk %.3f = %.3f CPU-s/s (%.1f%% of a core)", deskDrawing, total, total * 100);
    if (measured.framesPerSecond > 0) {
        // Net CPU over frames per second: 0.3 CPU-s/s at 30 frames/s is 10 ms a frame, and the
        // ratio compares that with ffmpeg's per-frame cost.
        const double perFrame = total / measured.framesPerSecond;
        std::printf(" | %.1f frames/s (p5 %.0f) | %.1f ms CPU/frame", measured.framesPerSecond,
                    measured.p5FramesPerSecond, perFrame * 1000);
        if (baselinePerFrame) std::printf(" | %.2fx baseline", perFrame / *baselinePerFrame);
    }
    std::printf(" | load %s\n", loadAverage().c_str());
    std::fflush(stdout);
}

std::string giveIdentity(HeadlessDesk& desk, int slot) {
    // Slot 0 gets serial 1, and so on. The returned id is edid-XXXX-0000-XXXXXXXX, built from the
    // packed "ZRV" code and the serial, and run uses it to name that monitor in its sharing
    // intents.
    const auto serial = std::uint32_t(slot + 1);
    desk.setEdid(slot, x11::testing::makeEdid({.serial = serial}));
    char id[48];
    std::snprintf(id, sizeof id, "edid-%04X-0000-%08X", unsigned(x11::testing::packedManufacturer("ZRV")), serial);
    return id;
}

class Zoriva {
public:
    explicit Zoriva(pid_t process) : m_process(process) {}
    pid_t process() const { return m_process; }
    // Sends every token as one batch of intents over the instance socket, waiting up to 10 s.
    // Throws unless there is one reply per token and each is the applied reply.
    void send(const std::vector<std::string>& tokens) {
        std::vector<instance::Request> requests;
        for (const std::string& token : tokens) requests.push_back(instance::IntentRequest{token});
        const InstanceAnswer answer = askInstance(instancePaths().socket, requests, 10s);
        const auto* replies = std::get_if<std::vector<std::string>>(&answer);
        if (replies == nullptr || replies->size() != tokens.size()) throw std::runtime_error("zoriva did not answer");
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if ((*replies)[i] != instance::appliedReply) throw std::runtime_error("zoriva refused " + tokens[i]);
        }
    }

private:
    pid_t m_process;
};

// The virtual display as a meeting client lists it, and its cover window.
struct Shared {
    SharedScreen screen;
    xcb_window_t cover = XCB_NONE;
};

// Polls every 100 ms until the deadline for a listed screen whose name is one of ours, together
// with a viewable zoriva-class window whose frame is exactly that screen's rectangle. Returns the
// first such pair, or nothing when time runs out.
std::optional<Shared> awaitShared(HeadlessDesk& desk, MeetingClient& client, std::chrono::seconds patience) {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        for (const SharedScreen& screen : client.screens()) {
            if (!host::isOurMonitorName(screen.name)) continue;
            const PixelRect area{screen.x, screen.y, screen.width, screen.height};
            for (const auto& window : x11::testing::deskWindows(desk.connection(), desk.root())) {
                if (window.viewable && window.wmClass == "zoriva" && window.frame == area) return Shared{screen, window.window};
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

bool near(std::uint32_t rgb, std::uint32_t colour) {
    for (const int shift : {16, 8, 0}) {
        if (std::abs(int(rgb >> shift & 0xFF) - int(colour >> shift & 0xFF)) > colourTolerance) return false;
    }
    return true;
}

// One pixel of the root, 0xRRGGBB.
std::uint32_t rootPixel(xcb_connection_t* connection, xcb_window_t root, std::int32_t x, std::int32_t y) {
    const x11::Owned<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
        nullptr));
    // A failed request or a short image reads as 0. The bytes come blue, green, red and are
    // rearranged to 0xRRGGBB.
    if (!image || xcb_get_image_data_length(image.get()) < 4) return 0;
    const std::uint8_t* p = xcb_get_image_data(image.get());
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Milliseconds from each change of the desk's colour until both halves of
// the picture show it.
std::vector<double> changeLatencies(HeadlessDesk& desk, MovingDesk& moving, const SharedScreen& screen, int changes) {
    // Samples at half height, a quarter and three quarters across, one point in each half of the
    // picture: a screen at x 0 and 1920 wide gives x 480 and 1440.
    const std::int32_t y = screen.y + screen.height / 2;
    const std::int32_t points[2] = {screen.x + screen.width / 4, screen.x + screen.width * 3 / 4};
    // A fixed seed gives every run the same pauses of 120 to 220 ms between changes.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> pause(120, 220);
    std::vector<double> latencies;
    for (int change = 0; change < changes; ++change) {
        // The colours alternate, so each change differs from the picture already shown.
        const std::uint32_t colour = change % 2 == 0 ? deskMagenta : deskGreen;
        const auto start = Clock::now();
        moving.paint(colour);
        const auto deadline = start + 2s;
        // A change not seen at both points within 2 s adds no latency, so the report then shows
        // fewer seen than asked.
        while (Clock::now() < deadline) {
            if (near(rootPixel(desk.connection(), desk.root(), points[0], y), colour) &&
                near(rootPixel(desk.connection(), desk.root(), points[1], y), colour)) {
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
    return latencies;
}

std::int64_t greenPixels(const x11::testing::SharedFrame& frame) {
    std::int64_t found = 0;
    // Tests every second pixel in both directions, a quarter of the picture, to tell whether any
    // desk green remains.
    for (std::int32_t y = 0; y < frame.height; y += 2) {
        for (std::int32_t x = 0; x < frame.width; x += 2) found += near(frame.rgb(x, y), deskGreen) ? 1 : 0;
    }
    return found;
}

// What holds Zoriva up while panic is sent: `begin` starts it just before,
// `end` undoes it once the picture is blank or the wait gave up.
struct PanicLoad {
    std::string name;
    std::function<void()> begin = [] {};
    std::function<void()> end = [] {};
};

// Milliseconds from sending panic until no pixel of the desk is left in the picture.
std::vector<double> panicLatencies(Zoriva& zoriva, MovingDesk& moving, MeetingClient& client, const SharedScreen& screen,
                                   int panics, const PanicLoad& load) {
    // Every panic starts from a green desk, so the picture shows green until panic blanks it.
    moving.paint(deskGreen);
    std::vector<double> latencies;
    for (int panic = 0; panic < panics; ++panic) {
        const auto shown = Clock::now() + 5s;
        while (greenPixels(client.capture(screen)) == 0 && Clock::now() < shown) std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(300ms);
        load.begin();
        const auto start = Clock::now();
        // send returns once zoriva has answered, so the time counted includes the request's round
        // trip.
        zoriva.send({"panic"});
        // Captures without pause until no green is left; a wait that reaches 5 s records nothing.
        while (greenPixels(client.capture(screen)) > 0 && Clock::now() < start + 5s) {
        }
        const auto blank = Clock::now();
        if (blank < start + 5s) latencies.push_back(std::chrono::duration<double, std::milli>(blank - start).count());
        // The load is undone before restoring, so the next round starts without it.
        load.end();
        zoriva.send({"restoreFromPanic"});
    }
    return latencies;
}

// Runs `work` again and again on a thread of its own until dropped.
class Repeating {
public:
    // m_running is declared before m_thread, so it is set before the thread first reads it. The
    // destructor waits for the call of work in progress to finish.
    explicit Repeating(std::function<void()> work)
        : m_thread([this, work = std::move(work)] {
              while (m_running) work();
          }) {}
    ~Repeating() {
        m_running = false;
        m_thread.join();
    }
    Repeating(const Repeating&) = delete;
    Repeating& operator=(const Repeating&) = delete;

private:
    std::atomic<bool> m_running = true;
    std::thread m_thread;
};

// A disk that does not answer for a second while a never-share mark is
// saved (see StuckDisk.cpp), the desk's X server stopped for a second, and a
// flood of intents from another client: each holds the panic sent while it lasts.
std::vector<PanicLoad> panicLoads(Zoriva& zoriva, pid_t server, const std::filesystem::path& diskGate,
                                  const std::string& display, std::unique_ptr<std::thread>& helper,
                                  std::unique_ptr<Repeating>& flood) {
    // Runs `then` after `delay` on a helper thread kept in `helper`; joinHelper, used as a load's
    // end, waits for that thread and clears it.
    const auto afterwards = [&helper](std::chrono::milliseconds delay, std::function<void()> then) {
        helper = std::make_unique<std::thread>([delay, then = std::move(then)] {
            std::this_thread::sleep_for(delay);
            then();
        });
    };
    const auto joinHelper = [&helper] {
        if (helper && helper->joinable()) helper->join();
        helper.reset();
    };
    return {
        {.name = "panic to blank"},
        {.name = "panic, disk stuck 1 s",
         .begin =
             [&, afterwards, display] {
                 // Creates the gate file, then saves a never-share mark from the helper while
                 // another thread removes the file after 1 s. Errors are printed rather than
                 // thrown, since an uncaught exception on that thread would end the program. The
                 // 50 ms pause lets the save begin before panic is sent.
                 std::ofstream(diskGate) << "stuck";
                 // The save that sticks; its answer comes when it comes.
                 afterwards(0ms, [&zoriva, diskGate, display] {
                     std::thread remove([diskGate] {
                         std::this_thread::sleep_for(1s);
                         std::filesystem::remove(diskGate);
                     });
                     try {
                         zoriva.send({"setNeverShare:false:" + display});
                     } catch (const std::runtime_error& error) {
                         std::cerr << "zoriva-bench-live: " << error.what() << "\n";
                     }
                     remove.join();
                 });
                 std::this_thread::sleep_for(50ms);
             },
         .end = joinHelper},
        {.name = "panic, X stopped 1 s",
         .begin =
             [&, afterwards, server] {
                 ::kill(server, SIGSTOP);
                 // SIGSTOP freezes the X server and the helper resumes it after 1 s; the 100 ms
                 // pause means panic is sent while the server has been stopped a while.
                 afterwards(1s, [server] { ::kill(server, SIGCONT); });
                 std::this_thread::sleep_for(100ms);
             },
         .end = joinHelper},
        {.name = "panic, intent flood",
         .begin =
             [&] {
                 // Each batch is 100 intents, 25 rounds of four layout and lens changes, sent back
                 // to back until end resets flood, whose destructor joins the thread.
                 flood = std::make_unique<Repeating>([&zoriva] {
                     std::vector<std::string> tokens;
                     for (int i = 0; i < 25; ++i) {
                         for (const char* token : {"setLayout:desk", "setLayout:split", "setLens:auto", "setLens:off"}) {
                             tokens.push_back(token);
                         }
                     }
                     try {
                         zoriva.send(tokens);
                     } catch (const std::runtime_error& error) {
                         std::cerr << "zoriva-bench-live: " << error.what() << "\n";
                     }
                 });
                 std::this_thread::sleep_for(100ms);
             },
         .end = [&flood] { flood.reset(); }},
    };
}

void reportLatencies(const char* name, const std::vector<double>& latencies, int asked) {
    // The max is p100, and the count shows how many of the asked rounds were seen within their
    // wait.
    std::printf("%-28s %zu of %d seen | p50 %.1f ms | p99 %.1f ms | max %.1f ms\n", name, latencies.size(), asked,
                percentile(latencies, 50), percentile(latencies, 99), percentile(latencies, 100));
    std::fflush(stdout);
}

void run(const Options& options) {
    HeadlessDesk desk({.monitors = options.monitors});
    std::vector<std::string> displays;
    std::vector<xcb_window_t> windows;
    // Gives each monitor an identity and a grey override-redirect window covering it exactly, so
    // the moving desk recolours whole monitors.
    for (std::size_t slot = 0; slot < options.monitors.size(); ++slot) {
        const DeskMonitor& monitor = options.monitors[slot];
        displays.push_back(giveIdentity(desk, int(slot)));
        windows.push_back(desk.openWindow({.x = monitor.x, .y = monitor.y, .width = monitor.width,
                                           .height = monitor.height, .colour = 0x404040, .overrideRedirect = true}));
    }
    const pid_t server = serverOf(desk);
    ::setenv("DISPLAY", desk.display().c_str(), 1);
    // DISPLAY, set above, and the XDG and instance variables below are inherited by ffmpeg and
    // zoriva when spawned, keeping their files under the desk's directory.
    const std::filesystem::path home = std::filesystem::path(desk.directory()) / "bench";
    std::filesystem::create_directories(home / "runtime");
    // The runtime directory is made owner-only, as XDG_RUNTIME_DIR is required to be.
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("ZORIVA_INSTANCE_ROOT", home.c_str(), 1);  // its own instance, beside any other on this machine
    std::printf("Desk %s:", desk.display().c_str());
    for (const DeskMonitor& monitor : options.monitors) std::printf(" %dx%d", monitor.width, monitor.height);
    std::printf(", windows recoloured %d times a second; %.0f s a measurement; load %s\n", options.hz, options.seconds,
                loadAverage().c_str());
    std::fflush(stdout);

    MovingDesk moving(desk, windows, options.hz);
    const std::map<std::string, pid_t> xOnly{{"X", server}};
    // Measures the X server's own cost: half a measurement with the desk still, then a full one
    // while windows change hz times a second. Both figures are taken off the totals that follow.
    const double stillDesk = measure(options.seconds / 2, xOnly, {}).cpu.at("X");
    moving.start();
    std::this_thread::sleep_for(settle);
    const double movingDesk = measure(options.seconds, xOnly, {}).cpu.at("X");
    std::printf("%-28s X %.3f CPU-s/s still, %.3f moving (taken off what follows)\n", "desk alone", stillDesk, movingDesk);
    std::fflush(stdout);

    // The baseline: the same Split, each monitor scaled by area into half the canvas, over the background.
    const std::filesystem::path progress = home / "ffmpeg-progress";
    std::vector<std::string> ffmpeg{"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-progress",
                                    progress.string()};
    std::string graph = "color=c=0x15171C:s=1920x1080:r=30[c0];";
    for (std::size_t i = 0; i < options.monitors.size(); ++i) {
        const DeskMonitor& monitor = options.monitors[i];
        // Each monitor gets an equal share of the 1920-wide canvas less 32 pixels, with height
        // scaled to keep its shape and rounded down to even. For two monitors, a 1920x1080 monitor
        // becomes 928x522 at x 16, y 279, and the second is placed at x 976.
        const int width = 1920 / int(options.monitors.size()) - 32;
        const int height = int(std::lround(double(width) * monitor.height / monitor.width)) / 2 * 2;
        for (const std::string& argument :
             {std::string("-f"), std::string("x11grab"), std::string("-draw_mouse"), std::string("0"),
              std::string("-framerate"), std::string("30"), std::string("-video_size"),
              std::to_string(monitor.width) + "x" + std::to_string(monitor.height), std::string("-i"),
              desk.display() + "+" + std::to_string(monitor.x) + "," + std::to_string(monitor.y)}) {
            ffmpeg.push_back(argument);
        }
        graph += "[" + std::to_string(i) + ":v]scale=" + std::to_string(width) + ":" + std::to_string(height) +
                 ":flags=area[s" + std::to_string(i) + "];[c" + std::to_string(i) + "][s" + std::to_string(i) +
                 "]overlay=x=" + std::to_string(16 + int(i) * (width + 32)) + ":y=" + std::to_string((1080 - height) / 2) +
                 ":format=rgb:shortest=1[c" + std::to_string(i + 1) + "];";
    }
    // Drops the last ';', then the final [cN] label, so the last overlay feeds format=bgra and
    // that becomes the graph's output.
    graph.pop_back();
    graph = graph.substr(0, graph.rfind('[')) + ",format=bgra";
    // The null muxer writes nothing, so the work measured is grabbing, scaling and overlaying.
    for (const std::string& argument : {std::string("-filter_complex"), graph, std::string("-f"), std::string("null"),
                                        std::string("-")}) {
        ffmpeg.push_back(argument);
    }
    const pid_t grabber = spawn(ffmpeg, home / "ffmpeg.log");
    std::this_thread::sleep_for(settle);
    const Measured baseline = measure(options.seconds, {{"ffmpeg", grabber}, {"X", server}},
                                      [&] { return ffmpegFrames(progress); });
    end(grabber);
    report("ffmpeg split, moving", baseline, movingDesk);
    // The baseline's net CPU per frame, against which each zoriva layout is compared.
    const double baselinePerFrame = baseline.total(movingDesk) / baseline.framesPerSecond;

    const std::filesystem::path diskGate = home / "disk-stuck";
    ::setenv("LD_PRELOAD", ZORIVA_STUCK_DISK, 1);
    ::setenv("ZORIVA_STUCK_DISK_GATE", diskGate.c_str(), 1);
    // LD_PRELOAD is set only around this spawn, so the stuck-disk library and its gate come with
    // zoriva's process and not with later ones.
    const pid_t process = spawn({options.zoriva}, std::filesystem::current_path() / "zoriva-bench-live.log");
    ::unsetenv("LD_PRELOAD");
    Zoriva zoriva(process);
    // Waits up to 10 s, 100 tries of 100 ms, for the instance socket; if it never appears, the
    // first send throws.
    for (int attempt = 0; !std::filesystem::exists(instancePaths().socket) && attempt < 100; ++attempt) {
        std::this_thread::sleep_for(100ms);
    }
    // Shares the first and last monitors in Split and routes the picture to the virtual display
    // before going live.
    zoriva.send({"setShared:true:" + displays[0], "setShared:true:" + displays.back(), "setLayout:split",
                 "setRoute:virtualDisplay:true", "goLive"});
    MeetingClient client(desk.display());
    const auto shared = awaitShared(desk, client, 20s);
    if (!shared) throw std::runtime_error("zoriva's virtual display did not show");
    std::this_thread::sleep_for(settle);
    std::map<std::string, pid_t> ours{{"zoriva", process}, {"X", server}};
    // Every child of zoriva is stored under the one key host; with several, the last listed is the
    // one measured.
    for (const pid_t child : childrenOf(process)) ours["host"] = child;
    // Delivered frames are counted from here on, as drawings on the virtual display's cover
    // window.
    DrawingCounter drawings(desk.display(), shared->cover);
    const auto delivered = [&] { return drawings.count(); };

    for (const std::string& layout : options.layouts) {
        zoriva.send({"setLayout:" + layout});
        std::this_thread::sleep_for(settle);
        report("zoriva " + layout + ", moving", measure(options.seconds, ours, delivered), movingDesk, baselinePerFrame);
    }
    std::printf("%-28s zoriva resident %ld kB\n", "memory, live", residentKilobytes(process));
    std::fflush(stdout);
    // The drawing thread stays stopped from here through the latency runs, since paint uses its
    // connection.
    moving.stop();
    zoriva.send({"setLayout:split"});
    std::this_thread::sleep_for(settle);
    // Measured with the desk still, so the still desk's X cost is taken off.
    report("zoriva split, still", measure(options.seconds, ours, delivered), stillDesk);
    reportLatencies("change to picture", changeLatencies(desk, moving, shared->screen, options.changes), options.changes);
    // helper and flood live here, so they outlive the begin and end of every load.
    std::unique_ptr<std::thread> helper;
    std::unique_ptr<Repeating> flood;
    for (const PanicLoad& load : panicLoads(zoriva, server, diskGate, displays[0], helper, flood)) {
        reportLatencies(load.name.c_str(), panicLatencies(zoriva, moving, client, shared->screen, options.panics, load),
                        options.panics);
    }
    // Back to Split with the lens on auto before the slate, which is measured still and then with
    // the desk moving.
    zoriva.send({"setLayout:split", "setLens:auto"});
    zoriva.send({"goToSlate"});
    std::this_thread::sleep_for(settle);
    report("slate, still", measure(options.seconds, ours, delivered), stillDesk);
    moving.start();
    std::this_thread::sleep_for(settle);
    report("slate, moving", measure(options.seconds, ours, delivered), movingDesk);
    moving.stop();
    // Asks zoriva to quit and waits for it to exit.
    zoriva.send({"quit"});
    int status = 0;
    ::waitpid(process, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Any exception from parsing or the run prints one line and exits with 1.
        run(parse(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "zoriva-bench-live: " << error.what() << "\n";
        return 1;
    }
}
