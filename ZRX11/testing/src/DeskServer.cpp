#include "DeskServer.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zoriva::x11::testing {

namespace {

// No input devices, no GPUs; the dummy driver's 16 outputs start with the
// first one at 1024×768. VideoRam bounds the framebuffer (KiB), here enough
// for 16 monitors of 1920×1080.
constexpr const char* configuration = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "AutoBindGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 262144
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1024 768
  EndSubSection
EndSection
)";

constexpr int startTimeoutMs = 10000;

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) throw std::runtime_error("Cannot write " + path.string());
}

// Reads the display number Xorg writes to -displayfd once it accepts
// connections; none when it exits or times out first.
std::string readDisplayNumber(int descriptor) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd watch{.fd = descriptor, .events = POLLIN, .revents = 0};
        if (poll(&watch, 1, startTimeoutMs) <= 0) return {};
        char buffer[16];
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

// What is made before a failure goes with the members: the server, then the directory.
DeskServer::DeskServer(const std::vector<std::string>& withoutExtensions) {
    // Xorg reads the system's snippets unless -configdir names a directory
    // holding at least one file.
    std::filesystem::create_directory(directory() / "conf.d");
    writeFile(directory() / "conf.d" / "00-none.conf", "# no snippets on the test desk\n");
    writeFile(directory() / "xorg.conf", configuration);
    std::filesystem::create_directory(runtimeDirectory());
    std::filesystem::permissions(runtimeDirectory(), std::filesystem::perms::owner_all);

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string dir = directory().string();
    std::vector<std::string> arguments{"Xorg", "-config", dir + "/xorg.conf", "-configdir", dir + "/conf.d",
                                       "-logfile", dir + "/xorg.log", "-displayfd", "3", "-noreset",
                                       "-nolisten", "tcp", "-sharevts", "-novtswitch"};
    for (const std::string& extension : withoutExtensions) {
        arguments.insert(arguments.end(), {"-extension", extension});
    }
    try {
        m_xorg = std::make_unique<ChildProcess>(ChildProcess::Launch{
            .arguments = std::move(arguments),
            .outputFile = dir + "/xorg.out",
            .keepDescriptor = ready[1]});
    } catch (...) {
        close(ready[0]);
        close(ready[1]);
        throw;
    }
    close(ready[1]);
    const std::string number = readDisplayNumber(ready[0]);
    close(ready[0]);
    if (number.empty()) throw std::runtime_error("Xorg did not start:\n" + logTail());
    m_display = ":" + number;
}

DeskServer::~DeskServer() {
    m_windowManager.reset();
    m_xorg.reset();
}

void DeskServer::startWindowManager() {
    m_windowManager = std::make_unique<ChildProcess>(ChildProcess::Launch{
        .arguments = {"openbox", "--sm-disable"},
        .environment = {"DISPLAY=" + m_display, "XDG_RUNTIME_DIR=" + runtimeDirectory().string()},
        .outputFile = (directory() / "openbox.log").string()});
}

std::string DeskServer::logTail() const {
    std::string tail;
    for (const char* name : {"xorg.out", "xorg.log"}) {
        std::ifstream in(directory() / name);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        tail += all.substr(all.size() > 2000 ? all.size() - 2000 : 0);
    }
    return tail;
}

}  // namespace zoriva::x11::testing
