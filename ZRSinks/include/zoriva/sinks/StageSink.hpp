// An output that carries the Stage picture to a meeting application. The
// engine starts it at a canvas size, hands it every rendered frame and stops
// it; all on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/foundation/SinkKind.hpp"
#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

// What became of a picture handed to an output.
enum class PresentResult : std::uint8_t {
    // On its way to the screen, as far as the window system has told.
    shown,
    // Nowhere to show it yet (the output is starting, or its screen is not
    // up): viewers see no picture of the Stage, and nothing is wrong.
    waiting,
    // The output can show no more pictures; it may still show an old one.
    failed,
};

template <>
struct RawValues<PresentResult> {
    static constexpr std::array<std::string_view, 3> texts{"shown", "waiting", "failed"};
};

class StageSink {
public:
    virtual ~StageSink() = default;

    virtual SinkKind kind() const = 0;
    virtual bool isRunning() const = 0;
    // Shows the picture the compositor rendered.
    [[nodiscard]] virtual PresentResult present(const std::shared_ptr<Surface>& surface) = 0;
    // Throws the sink's own StartError.
    virtual void start(PixelSize canvas) = 0;
    virtual void stop() = 0;

    // Called when what the output can show changed between two presents: its
    // screen came up, or its window was lost. Presenting the current picture
    // again tells the outcome. Never called from inside `present`.
    std::function<void()> onShowingChanged;
};

}  // namespace zoriva
