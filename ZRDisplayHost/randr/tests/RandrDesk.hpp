// What the RandR host tests read off a desk besides what a meeting client sees.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "zoriva/host/ScreenGrowth.hpp"
#include "zoriva/sinks/DisplayParking.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"

namespace zoriva::host::testing {

ScreenSize screenSize(const x11::testing::HeadlessDesk& desk);
// The desk's plugged monitors as the sink hands them to the parking plan.
std::vector<DeskDisplay> deskDisplays(const x11::testing::HeadlessDesk& desk);
// Monitors of ours in the client's list.
std::vector<x11::testing::SharedScreen> ourScreens(x11::testing::MeetingClient& client);
// Checks `done` after each change to the desk's root window (a new screen
// size raises one) until it holds or `patience` has passed; the last answer.
bool awaitRootChange(const x11::testing::HeadlessDesk& desk, const std::function<bool()>& done,
                     std::chrono::milliseconds patience = std::chrono::seconds(3));

}  // namespace zoriva::host::testing
