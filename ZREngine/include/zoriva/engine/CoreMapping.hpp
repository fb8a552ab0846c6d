// Every conversion between the application's values and the core's records,
// in both directions, plus the core's capture needs as capture requests.
//
// Desk points are the same space on both sides; a rectangle reaches the core
// standardised (a negative size becomes a positive one over the same area).
// Display identities travel as their raw text, unchanged. Numbers that do not
// fit the core's integer fields are clamped into them.
#pragma once

#include <set>
#include <string>

#include <vector>

#include "zoriva/capture/CaptureRequest.hpp"
#include "zoriva/core/api.hpp"
#include "zoriva/foundation/ActivitySignal.hpp"
#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/FollowKind.hpp"
#include "zoriva/foundation/LayoutKind.hpp"
#include "zoriva/foundation/LensSetting.hpp"
#include "zoriva/foundation/ReadabilityLevel.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/foundation/StageSuggestion.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

core::Rect toCore(const Rect& rect);
Rect fromCore(const core::Rect& rect);

core::Layout toCore(LayoutKind layout);
LayoutKind fromCore(core::Layout layout);
core::Follow toCore(FollowKind follow);
FollowKind fromCore(core::Follow follow);
core::Air toCore(AirState air);
AirState fromCore(core::Air air);
core::Readability toCore(ReadabilityLevel readability);
ReadabilityLevel fromCore(core::Readability readability);
core::Lens toCore(const LensSetting& lens);
LensSetting fromCore(const core::Lens& lens);
core::Suggestion toCore(const StageSuggestion& suggestion);
StageSuggestion fromCore(const core::Suggestion& suggestion);

// The core keeps a display's identity, name, desk frame, scale and the main
// and built-in flags; the rest stays in the application.
core::Display toCore(const DisplayDescriptor& display);
// `sources` are the displays the core may share, already in desk order.
core::command::SetTopology setTopology(const std::vector<DisplayDescriptor>& sources);

core::Command toCore(const ActivitySignal& signal);

core::command::SetCanvas toCore(const intent::SetCanvas& intent);
core::command::SpotlightNumber toCore(const intent::SpotlightNumber& intent);
core::command::ToggleSharedNumber toCore(const intent::ToggleSharedNumber& intent);
core::command::SaveScene toCore(const intent::SaveScene& intent);
core::command::RecallScene toCore(const intent::RecallScene& intent);
core::command::AdjustSpotlightSize toCore(const intent::AdjustSpotlightSize& intent);

// A display that is not shared has role `off` whatever the core says; a shared
// one without a core role is held back from the picture (`held`).
DisplayTile fromCore(const core::DisplayState& state);
// The slate code is the engine's to fill; it stays none here.
StageSnapshot fromCore(const core::Snapshot& snapshot);

// The displays marked never-share, by identity text.
std::set<std::string> neverShareDisplays(const core::Snapshot& snapshot);

// One request per need, in order, for the needs whose display is among
// `displays` (the platform's list at this moment); the others are dropped.
// Each names the platform numbers of the `neverShare` displays, in ascending
// order, so that a never-share display overlapping it is blacked out.
std::vector<CaptureRequest> captureRequests(const std::vector<core::CaptureNeed>& needs,
                                            const std::vector<DisplayDescriptor>& displays,
                                            const std::set<std::string>& neverShare = {});

}  // namespace zoriva
