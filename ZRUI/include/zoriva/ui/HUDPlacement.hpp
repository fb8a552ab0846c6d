// Where the director HUD sits. Points are desk points (y down) and name the
// panel's top-left corner; frames are the screens' visible frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva::HUDPlacement {

inline constexpr std::string_view topLeftKey = "app.zoriva.hud.topLeft";
inline constexpr double screenInset = 8;     // kept clear on every side of a screen
inline constexpr double bottomMargin = 72;   // between the default place and the screen's bottom

// `topLeft` moved just enough to keep the panel `screenInset` inside `frame`.
// A panel too large for the frame keeps its top-left corner on the screen.
Point clamp(Point topLeft, Size panel, const Rect& frame);

// The saved point, clamped into the screen that shows most of the panel
// there; without a saved point, or when no screen shows any of it (the
// screen was unplugged), the bottom centre of the main screen.
Point resolve(std::optional<Point> saved, Size panel, const std::vector<Rect>& visibleFrames,
              const Rect& mainVisibleFrame);

// "{x, y}". Parsing accepts only that form with finite numbers.
std::string pointString(Point point);
std::optional<Point> parsePointString(std::string_view text);

std::optional<Point> savedTopLeft(const SettingsStore& settings);
void saveTopLeft(SettingsStore& settings, Point topLeft);

}  // namespace zoriva::HUDPlacement
