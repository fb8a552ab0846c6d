// A desk for the sink's tests: displays, covers and windows are whatever the
// test sets; `change()` plays a display notice.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zoriva/sinks/VirtualDisplayDesk.hpp"

namespace zoriva::testing {

struct FakeCoverState {
    bool exists = false;
    bool isVisible = false;
    std::string title{};
    std::optional<Rect> frame{};
    // When set, the window system puts the cover here whatever it is asked.
    std::optional<Rect> forcedFrame{};
    int presented = 0;
};

struct FakeDeskState {
    std::optional<std::string> unavailable{};
    DisplayParking::Reach reach = DisplayParking::Reach::anywhere;
    std::vector<DeskDisplay> physical{};
    std::vector<OwnDisplay> own{};
    bool mirrored = false;
    bool hasScreen = true;  // the screen for an own display exists
    std::vector<std::uint32_t> removed{};
    // Displays withdrawn, each with whether its cover still existed then.
    std::vector<std::pair<std::uint32_t, bool>> withdrawn{};
    int roomGivenBack = 0;  // times
    int unservedRemovals = 0;  // times
    std::vector<DisplayParking::WindowRecord> windows{};
    FakeCoverState cover{};
    CoverWindow* coverWindow = nullptr;  // while the cover exists
    std::function<void()> changed{};  // set while watched
    std::optional<std::string> idleHeldOff{};  // the reason, while held
    std::optional<Rect> fence{};  // while the pointer is fenced off it
    std::vector<Rect> fenceRealFrames{};
    Point pointer{};
};

class FakeVirtualDisplayDesk final : public VirtualDisplayDesk {
public:
    explicit FakeVirtualDisplayDesk(std::shared_ptr<FakeDeskState> state) : m_state(std::move(state)) {}

    std::optional<std::string> unavailabilityReason() override { return m_state->unavailable; }
    DisplayParking::Reach reach() const override { return m_state->reach; }
    std::vector<DeskDisplay> physicalDisplays() override { return m_state->physical; }
    std::vector<OwnDisplay> ownDisplays() override { return m_state->own; }
    bool isMirrored(std::uint32_t) override { return m_state->mirrored; }
    std::optional<Rect> screenFrame(std::uint32_t id) override;
    void removeStaleDisplay(std::uint32_t id) override;
    void removeUnservedDisplays() override { ++m_state->unservedRemovals; }
    void withdrawDisplay(std::uint32_t id) override { m_state->withdrawn.push_back({id, m_state->cover.exists}); }
    void giveBackRoom() override { ++m_state->roomGivenBack; }
    std::unique_ptr<Watch> watch(std::function<void()> changed) override;
    std::unique_ptr<CoverWindow> makeCoverWindow(const std::string& title, const Rect& frame) override;
    std::vector<DisplayParking::WindowRecord> windowList() override { return m_state->windows; }
    void holdOffIdle(std::string_view reason) override { m_state->idleHeldOff = std::string(reason); }
    void stopHoldingOffIdle() override { m_state->idleHeldOff.reset(); }
    bool fencePointer(const Rect& region, const std::vector<Rect>& realFrames) override;
    void liftPointerFence() override { m_state->fence.reset(); }
    bool sendPointerBack() override;

private:
    std::shared_ptr<FakeDeskState> m_state;
};

}  // namespace zoriva::testing
