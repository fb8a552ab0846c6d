// The host's rules on arbitrary input: the first line is the configuration
// text, every further line a command on its standard input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "FakeVirtualDisplayPlatform.hpp"
#include "zoriva/host/HostMain.hpp"

namespace {

class FuzzedProcess final : public zoriva::host::HostProcess {
public:
    std::deque<std::string> input;
    double now = 0;

    bool write(std::string_view) override { return true; }
    std::optional<std::string> readLine() override {
        if (input.empty()) return std::nullopt;
        std::string line = std::move(input.front());
        input.pop_front();
        return line;
    }
    double milliseconds() override { return now; }
    void sleep(double milliseconds) override { now += milliseconds; }
    bool watchParent(std::int32_t) override { return true; }
    [[noreturn]] void exitNow(int) override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n');
    const std::string_view configuration = text.substr(0, newline);
    FuzzedProcess process;
    if (newline != std::string_view::npos) {
        std::string_view rest = text.substr(newline + 1);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            process.input.emplace_back(rest.substr(0, std::min(end, std::size_t(2047))));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }
    zoriva::host::FakeVirtualDisplayPlatform platform;
    const int status = zoriva::host::runHost(configuration, platform, process);
    if (status != 0 && status != 2 && status != 4) std::abort();
    return 0;
}
