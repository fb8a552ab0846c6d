// Everything the presenter can ask for. Hotkeys, the HUD, the menu, the main
// window and onboarding all raise these; the Stage engine handles them.
// Each case carries its token name in `name`.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <variant>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/FollowKind.hpp"
#include "zoriva/foundation/LayoutKind.hpp"
#include "zoriva/foundation/LensSetting.hpp"
#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/SinkKind.hpp"

namespace zoriva {

namespace intent {
// This is the variant's first alternative, so a default-constructed UserIntent holds this case
// with a default DisplayID. `name` is static, so the defaulted equality compares only `display`.
struct Spotlight {
    static constexpr std::string_view name = "spotlight";
    DisplayID display{};
    bool operator==(const Spotlight&) const = default;
};
// Picks the spotlight by desk position rather than by identity. The default 0 names no position
// because counting starts at 1, so a sender must set `number`.
struct SpotlightNumber {
    static constexpr std::string_view name = "spotlightNumber";
    std::int64_t number = 0;  // 1-based desk position
    bool operator==(const SpotlightNumber&) const = default;
};
// Carries the wanted lock state, unlike ToggleSpotlightLock, which carries none. Sending it twice
// with the same `locked` asks for the same state twice.
struct SetSpotlightLocked {
    static constexpr std::string_view name = "setSpotlightLocked";
    bool locked = false;
    bool operator==(const SetSpotlightLocked&) const = default;
};
// `delta` is a signed count of size steps, so it can name either direction. A value of 0 names no
// step.
struct AdjustSpotlightSize {
    static constexpr std::string_view name = "adjustSpotlightSize";
    std::int64_t delta = 0;  // size steps
    bool operator==(const AdjustSpotlightSize&) const = default;
};
// Names both the display and the wanted state, so each send asks for the same end state.
// ToggleSharedNumber instead flips whatever the state is when it is handled.
struct SetShared {
    static constexpr std::string_view name = "setShared";
    DisplayID display{};
    bool shared = false;
    bool operator==(const SetShared&) const = default;
};
// Carries no target state, only a 1-based desk position. Its effect therefore depends on the
// shared state at the time it is handled.
struct ToggleSharedNumber {
    static constexpr std::string_view name = "toggleSharedNumber";
    std::int64_t number = 0;  // 1-based desk position
    bool operator==(const ToggleSharedNumber&) const = default;
};
// Carries the wanted layout. The default matches the Spotlight layout of an empty StageSnapshot.
struct SetLayout {
    static constexpr std::string_view name = "setLayout";
    LayoutKind layout = LayoutKind::spotlight;
    bool operator==(const SetLayout&) const = default;
};
// The default, lens::Auto{}, is the same setting an empty StageSnapshot starts with.
struct SetLens {
    static constexpr std::string_view name = "setLens";
    LensSetting lens = lens::Auto{};
    bool operator==(const SetLens&) const = default;
};
// Sets the follow mode outright. ToggleFollow carries no mode.
struct SetFollow {
    static constexpr std::string_view name = "setFollow";
    FollowKind follow = FollowKind::actions;
    bool operator==(const SetFollow&) const = default;
};
// Sets the flag outright. ToggleDeskLift carries no value.
struct SetDeskLift {
    static constexpr std::string_view name = "setDeskLift";
    bool enabled = false;
    bool operator==(const SetDeskLift&) const = default;
};
// Holds both the display and the wanted flag, so one case both sets and clears. BlankUnderCursor
// names no display and no state.
struct SetBlank {
    static constexpr std::string_view name = "setBlank";
    DisplayID display{};
    bool blank = false;
    bool operator==(const SetBlank&) const = default;
};
// Holds the display and the wanted mark, so a single case both marks and unmarks.
struct SetNeverShare {
    static constexpr std::string_view name = "setNeverShare";
    DisplayID display{};
    bool neverShare = false;
    bool operator==(const SetNeverShare&) const = default;
};
// Gives the hold state outright. ToggleHold is the variant with no value.
struct SetHold {
    static constexpr std::string_view name = "setHold";
    bool hold = false;
    bool operator==(const SetHold&) const = default;
};
// `slot` has no range check in this type, and 0 is only its default.
struct RecallScene {
    static constexpr std::string_view name = "recallScene";
    std::int64_t slot = 0;
    bool operator==(const RecallScene&) const = default;
};
// Like RecallScene, `slot` is an unchecked integer whose default is 0.
struct SaveScene {
    static constexpr std::string_view name = "saveScene";
    std::int64_t slot = 0;
    bool operator==(const SaveScene&) const = default;
};
// Defaults to PixelSize::p1080. The type itself accepts any width and height, zero or negative
// included.
struct SetCanvas {
    static constexpr std::string_view name = "setCanvas";
    PixelSize size = PixelSize::p1080;
    bool operator==(const SetCanvas&) const = default;
};
// `kind` picks one of the two SinkKind outputs, and `enabled` gives its wanted state.
struct SetRoute {
    static constexpr std::string_view name = "setRoute";
    SinkKind kind = SinkKind::stageWindow;
    bool enabled = false;
    bool operator==(const SetRoute&) const = default;
};
// This case and every case after it have no non-static members. Any two values of one such case
// compare equal, and only `name` tells the cases apart in text.
struct SpotlightUnderCursor {
    static constexpr std::string_view name = "spotlightUnderCursor";
    bool operator==(const SpotlightUnderCursor&) const = default;
};
struct SpotlightPrevious {
    static constexpr std::string_view name = "spotlightPrevious";
    bool operator==(const SpotlightPrevious&) const = default;
};
struct ToggleSpotlightLock {
    static constexpr std::string_view name = "toggleSpotlightLock";
    bool operator==(const ToggleSpotlightLock&) const = default;
};
struct LensToFrontWindow {
    static constexpr std::string_view name = "lensToFrontWindow";
    bool operator==(const LensToFrontWindow&) const = default;
};
struct StepLensZoom {
    static constexpr std::string_view name = "stepLensZoom";
    bool operator==(const StepLensZoom&) const = default;
};
struct ToggleFollow {
    static constexpr std::string_view name = "toggleFollow";
    bool operator==(const ToggleFollow&) const = default;
};
struct ToggleDeskLift {
    static constexpr std::string_view name = "toggleDeskLift";
    bool operator==(const ToggleDeskLift&) const = default;
};
struct BlankUnderCursor {
    static constexpr std::string_view name = "blankUnderCursor";
    bool operator==(const BlankUnderCursor&) const = default;
};
struct MarkFrontWindowPrivate {
    static constexpr std::string_view name = "markFrontWindowPrivate";
    bool operator==(const MarkFrontWindowPrivate&) const = default;
};
struct Panic {
    static constexpr std::string_view name = "panic";
    bool operator==(const Panic&) const = default;
};
struct RestoreFromPanic {
    static constexpr std::string_view name = "restoreFromPanic";
    bool operator==(const RestoreFromPanic&) const = default;
};
struct GoLive {
    static constexpr std::string_view name = "goLive";
    bool operator==(const GoLive&) const = default;
};
struct GoToSlate {
    static constexpr std::string_view name = "goToSlate";
    bool operator==(const GoToSlate&) const = default;
};
// Carries no target, unlike GoLive and GoToSlate, so its effect depends on the air state when it
// is handled.
struct ToggleLive {
    static constexpr std::string_view name = "toggleLive";
    bool operator==(const ToggleLive&) const = default;
};
struct ToggleHold {
    static constexpr std::string_view name = "toggleHold";
    bool operator==(const ToggleHold&) const = default;
};
struct ToggleHUD {
    static constexpr std::string_view name = "toggleHUD";
    bool operator==(const ToggleHUD&) const = default;
};
struct OpenMainWindow {
    static constexpr std::string_view name = "openMainWindow";
    bool operator==(const OpenMainWindow&) const = default;
};
struct RequestScreenRecordingPermission {
    static constexpr std::string_view name = "requestScreenRecordingPermission";
    bool operator==(const RequestScreenRecordingPermission&) const = default;
};
struct OpenScreenRecordingSettings {
    static constexpr std::string_view name = "openScreenRecordingSettings";
    bool operator==(const OpenScreenRecordingSettings&) const = default;
};
struct Quit {
    static constexpr std::string_view name = "quit";
    bool operator==(const Quit&) const = default;
};
}  // namespace intent

using UserIntent = std::variant<
    intent::Spotlight,
    intent::SpotlightNumber,
    intent::SetSpotlightLocked,
    intent::AdjustSpotlightSize,
    intent::SetShared,
    intent::ToggleSharedNumber,
    intent::SetLayout,
    intent::SetLens,
    intent::SetFollow,
    intent::SetDeskLift,
    intent::SetBlank,
    intent::SetNeverShare,
    intent::SetHold,
    intent::RecallScene,
    intent::SaveScene,
    intent::SetCanvas,
    intent::SetRoute,
    intent::SpotlightUnderCursor,
    intent::SpotlightPrevious,
    intent::ToggleSpotlightLock,
    intent::LensToFrontWindow,
    intent::StepLensZoom,
    intent::ToggleFollow,
    intent::ToggleDeskLift,
    intent::BlankUnderCursor,
    intent::MarkFrontWindowPrivate,
    intent::Panic,
    intent::RestoreFromPanic,
    intent::GoLive,
    intent::GoToSlate,
    intent::ToggleLive,
    intent::ToggleHold,
    intent::ToggleHUD,
    intent::OpenMainWindow,
    intent::RequestScreenRecordingPermission,
    intent::OpenScreenRecordingSettings,
    intent::Quit>;

// In the cases' namespace, where argument-dependent lookup finds it.
namespace intent {
// Writing a UserIntent needs this overload. The generic RawValue operator<< does not match a
// UserIntent, because that operator requires a RawValues specialisation and UserIntent has none.
std::ostream& operator<<(std::ostream& out, const UserIntent& intent);
}  // namespace intent

}  // namespace zoriva
