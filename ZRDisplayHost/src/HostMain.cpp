/*
 * Runs the display host from its configuration text. It parses the text, then either answers a
 * probe, reports a failure, or creates a virtual display and serves ARRANGE commands until input
 * ends or QUIT arrives. Every reply is a single "ZRHOST "-prefixed line written through
 * HostProcess. Once a write fails, later replies are not attempted and the exit status becomes 0.
 * In serve the steps run in order: parent watch, availability, settings check, creation, the wait
 * for on-line, READY, then commands.
 */
#include "zoriva/host/HostMain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/host/HostConfiguration.hpp"
#include "zoriva/host/ZRVirtualDisplayHost.h"

namespace zoriva::host {

namespace {

constexpr int noDisplayCode = 4;
constexpr int notOnlineCode = 5;
constexpr int terminatedStatus = 3;
// Timeouts and polling intervals are in milliseconds, measured with HostProcess::milliseconds.
constexpr double onlineTimeout = 3000;   // ms
constexpr double settleTimeout = 1000;   // ms
constexpr double onlineCheckInterval = 1;  // ms
constexpr double settleCheckInterval = 2;  // ms

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list copy;
    va_copy(copy, arguments);
    // A first pass on a copy of the arguments measures the length; the second pass writes into a
    // string of exactly that size. The copy is needed because a va_list cannot be reused after
    // vsnprintf consumes it.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(std::size_t(std::max(length, 0)), '\0');
    // The size passed includes room for the terminator, which std::string already reserves just
    // past its characters.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

// Whole desk points, as the window system compares origins.
std::int64_t whole(double value) {
    // A non-finite coordinate maps to the smallest int64, which never equals any int32 origin, so
    // isAt is false. Clamping keeps the truncated value within int64 range.
    if (!std::isfinite(value)) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(std::trunc(std::clamp(value, -1e15, 1e15)));
}

bool isAt(const Rect& bounds, std::int32_t x, std::int32_t y) {
    return whole(bounds.x) == x && whole(bounds.y) == y;
}

// The outcome of an arrangement attempt: the platform's error code (0 on success) and the time it
// took.
struct Arrangement {
    std::int32_t error = 0;
    double milliseconds = 0;
};

class Host {
public:
    Host(VirtualDisplayPlatform& platform, HostProcess& process)
        : m_platform(platform), m_process(process) {}

    int run(std::string_view configuration) {
        return std::visit(
            Overloaded{[&](const ProbeRequest&) { return probe(); },
                       [&](const HostFailure& failure) { return fail(failure); },
                       [&](const HostSettings& settings) { return serve(settings); }},
            readHostConfiguration(configuration));
    }

private:
    // Every exit after a broken output is status 0, whatever was being said.
    bool say(const std::string& text) {
        // Once a write fails the flag stays set, and || short-circuits, so nothing more is
        // written.
        m_outputBroken = m_outputBroken || !m_process.write(ZRVirtualDisplayHostLinePrefix + text + "\n");
        return !m_outputBroken;
    }

    int fail(const HostFailure& failure) {
        if (!say(formatted("FAILED code=%d message=%s", failure.code,
                           protocolText(failure.message).c_str()))) {
            // When the failure line cannot be written, the exit status is 0 instead of the
            // failure's code.
            return 0;
        }
        return failure.code;
    }

    int probe() {
        const auto reason = m_platform.unavailabilityReason();
        // Reasons go through protocolText so spaces and newlines cannot split the line. A probe
        // exits 0 whether or not the platform is available.
        say(reason ? "PROBE available=0 reason=" + protocolText(*reason) : "PROBE available=1");
        return 0;
    }

    int serve(const HostSettings& settings) {
        // The parent watch comes first. If the given parent is not this process's actual parent,
        // the host exits 0 without saying anything.
        if (!m_process.watchParent(settings.parent)) return 0;
        const double start = m_process.milliseconds();
        if (const auto reason = m_platform.unavailabilityReason()) {
            return fail({noDisplayCode, *reason});
        }
        if (const auto problem = settingsFailure(settings.display)) {
            return fail({noDisplayCode, *problem});
        }
        HostProcess& process = m_process;
        // If the platform later reports the display terminated, the process exits at once with
        // status 3.
        if (const auto problem = m_platform.createDisplay(
                settings.display, [&process] { process.exitNow(terminatedStatus); })) {
            return fail({noDisplayCode, problem->empty() ? "the display could not be created" : *problem});
        }
        // createms covers the time from the start of serving up to the display's creation,
        // including the availability and settings checks.
        const double createMilliseconds = m_process.milliseconds() - start;
        m_display = m_platform.displayID();
        if (!waitUntilOnline()) return fail({notOnlineCode, "the display did not come on line"});
        if (!sayReady(settings, createMilliseconds)) return 0;
        return serveCommands();
    }

    bool waitUntilOnline() {
        const double start = m_process.milliseconds();
        // The display counts as ready only when it is on line and reports a nonzero pixel width.
        // The check repeats every millisecond for up to 3000 ms.
        while (!(m_platform.isOnline(m_display) && m_platform.pixelWidth() > 0)) {
            if (m_process.milliseconds() - start >= onlineTimeout) return false;
            m_process.sleep(onlineCheckInterval);
        }
        return true;
    }

    std::size_t displacedPins(const std::optional<HostArrangement>& arrangement) {
        if (!arrangement) return 0;
        std::size_t displaced = 0;
        for (const HostPin& pin : arrangement->pins) {
            // Pins for displays that are off line are not counted. A pin counts only when its
            // on-line display sits away from its requested origin, compared in whole points.
            if (m_platform.isOnline(pin.display) && !isAt(m_platform.bounds(pin.display), pin.x, pin.y)) {
                ++displaced;
            }
        }
        return displaced;
    }

    bool sayReady(const HostSettings& settings, double createMilliseconds) {
        const Rect initial = m_platform.bounds(m_display);
        const std::size_t displaced = displacedPins(settings.arrangement);
        Arrangement arranged;
        bool wasArranged = false;
        // An arrangement is applied only when some pin is displaced or the new display is away
        // from its requested origin. Otherwise arranged=0 and the error and time stay 0.
        if (settings.arrangement &&
            (displaced > 0 || !isAt(initial, settings.arrangement->x, settings.arrangement->y))) {
            arranged = arrange(*settings.arrangement);
            wasArranged = true;
        }
        const bool mirrored = m_platform.isMirrored(m_display);
        const Rect final = m_platform.bounds(m_display);
        // initial is the position right after the display came on line, and final is the position
        // after any arrangement.
        return say(formatted(
            "READY id=%u px=%ux%u pt=%.0fx%.0f initial=%.0f,%.0f final=%.0f,%.0f moved=%zu "
            "arranged=%d cgerror=%d createms=%.0f arrangems=%.0f mirrored=%d",
            m_display, m_platform.pixelWidth(), m_platform.pixelHeight(), final.width,
            final.height, initial.x, initial.y, final.x, final.y, displaced, wasArranged ? 1 : 0,
            arranged.error, createMilliseconds, arranged.milliseconds, mirrored ? 1 : 0));
    }

    Arrangement arrange(const HostArrangement& arrangement) {
        const double start = m_process.milliseconds();
        const std::int32_t error = configure(arrangement);
        // Settling is skipped when configuring failed; the reported time covers both steps.
        if (error == 0) settle(arrangement);
        return {error, m_process.milliseconds() - start};
    }

    std::int32_t configure(const HostArrangement& arrangement) {
        // The platform's error codes are returned as they come; 0 means success throughout.
        if (const std::int32_t error = m_platform.beginConfiguration()) return error;
        for (const HostPin& pin : arrangement.pins) {
            // The host's own display is placed last, below. Off-line pins are skipped rather than
            // failing the transaction.
            if (pin.display == m_display || !m_platform.isOnline(pin.display)) continue;
            if (const std::int32_t error = m_platform.configureOrigin(pin.display, pin.x, pin.y)) {
                m_platform.cancelConfiguration();
                return error;
            }
        }
        // Any failed step cancels the open configuration before returning, so no half-made change
        // is completed.
        if (const std::int32_t error =
                m_platform.configureOrigin(m_display, arrangement.x, arrangement.y)) {
            m_platform.cancelConfiguration();
            return error;
        }
        return m_platform.completeConfiguration();
    }

    // The window system moves displays a little after it accepts the change.
    void settle(const HostArrangement& arrangement) {
        // Polls every 2 ms for up to 1000 ms. If the display never reaches the origin, the result
        // is still reported, with its actual final position.
        const double start = m_process.milliseconds();
        while (!isAt(m_platform.bounds(m_display), arrangement.x, arrangement.y) &&
               m_process.milliseconds() - start < settleTimeout) {
            m_process.sleep(settleCheckInterval);
        }
    }

    int serveCommands() {
        // Lines other than QUIT and ARRANGE are ignored. Serving ends with status 0 when input
        // ends, on QUIT, or when a reply cannot be written.
        while (const auto line = m_process.readLine()) {
            if (line->starts_with("QUIT")) break;
            if (!line->starts_with("ARRANGE ")) continue;
            if (!answer(parseArrangeCommand(*line))) return 0;
        }
        return 0;
    }

    bool answer(const std::optional<HostArrangement>& arrangement) {
        // A malformed ARRANGE still gets an answer, with cgerror=-1, so every ARRANGE line has
        // exactly one ARRANGED reply.
        if (!arrangement) return say("ARRANGED cgerror=-1 final=0,0 ms=0");
        const Arrangement arranged = arrange(*arrangement);
        const Rect final = m_platform.bounds(m_display);
        return say(formatted("ARRANGED cgerror=%d final=%.0f,%.0f ms=%.0f", arranged.error,
                             final.x, final.y, arranged.milliseconds));
    }

    VirtualDisplayPlatform& m_platform;
    HostProcess& m_process;
    std::uint32_t m_display = 0;
    bool m_outputBroken = false;
};

}  // namespace

int runHost(std::string_view configuration, VirtualDisplayPlatform& platform,
            HostProcess& process) {
    return Host(platform, process).run(configuration);
}

// Replaces spaces and newlines with underscores so a message stays one field of one line. For
// example, "no display\n" becomes "no_display_".
std::string protocolText(std::string_view text) {
    std::string safe(text);
    for (char& character : safe) {
        if (character == ' ' || character == '\n') character = '_';
    }
    return safe;
}

}  // namespace zoriva::host
