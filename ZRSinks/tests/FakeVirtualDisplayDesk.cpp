/*
 * Implements the test desk's watch and cover over a FakeDeskState shared with the test, so each
 * call the sink makes on them shows up in that state for the test to check.
 */
#include "FakeVirtualDisplayDesk.hpp"

#include <algorithm>

namespace zoriva::testing {

namespace {

class FakeWatch final : public VirtualDisplayDesk::Watch {
public:
    explicit FakeWatch(std::shared_ptr<FakeDeskState> state) : m_state(std::move(state)) {}
    // Dropping the watch clears the callback, so a stopped watch is no longer called.
    ~FakeWatch() override { m_state->changed = nullptr; }

private:
    std::shared_ptr<FakeDeskState> m_state;
};

class FakeCover final : public CoverWindow {
public:
    FakeCover(std::shared_ptr<FakeDeskState> state, const std::string& title, const Rect& frame)
        : m_state(std::move(state)) {
        // A new cover starts from fresh state, with presented at zero and hidden, but keeps any
        // forcedFrame the test set.
        m_state->cover = {.exists = true, .title = title, .forcedFrame = m_state->cover.forcedFrame};
        setFrame(frame);
    }
    ~FakeCover() override { m_state->cover.exists = m_state->cover.isVisible = false; }

    // A forced frame wins over the one asked for, as a window system might impose.
    void setFrame(const Rect& frame) override { m_state->cover.frame = m_state->cover.forcedFrame.value_or(frame); }
    std::optional<Rect> frame() override { return m_state->cover.frame; }
    void show() override { m_state->cover.isVisible = true; }
    void hide() override { m_state->cover.isVisible = false; }
    bool isVisible() const override { return m_state->cover.isVisible; }
    bool present(const std::shared_ptr<Surface>&) override {
        ++m_state->cover.presented;
        return true;
    }

private:
    std::shared_ptr<FakeDeskState> m_state;
};

}  // namespace

std::optional<Rect> FakeVirtualDisplayDesk::screenFrame(std::uint32_t id) {
    // With no screen every lookup fails, and an unknown ID gives nothing as well.
    if (!m_state->hasScreen) return std::nullopt;
    for (const OwnDisplay& display : m_state->own) {
        if (display.id == id) return display.bounds;
    }
    return std::nullopt;
}

void FakeVirtualDisplayDesk::removeStaleDisplay(std::uint32_t id) {
    m_state->removed.push_back(id);
    // The ID is recorded first, then every own display carrying it is erased.
    std::erase_if(m_state->own, [&](const OwnDisplay& display) { return display.id == id; });
}

std::unique_ptr<VirtualDisplayDesk::Watch> FakeVirtualDisplayDesk::watch(std::function<void()> changed) {
    // A new watch replaces any earlier callback.
    m_state->changed = std::move(changed);
    return std::make_unique<FakeWatch>(m_state);
}

std::unique_ptr<CoverWindow> FakeVirtualDisplayDesk::makeCoverWindow(const std::string& title, const Rect& frame) {
    return std::make_unique<FakeCover>(m_state, title, frame);
}

}  // namespace zoriva::testing
