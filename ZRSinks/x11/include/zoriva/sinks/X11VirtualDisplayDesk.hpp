// The virtual display's desk on X11: displays are RandR monitors, real ones
// those with outputs, ours the client-made ones named by the display host
// ("ZORIVA-5A52-5631-<serial>", numbered by the atom of that name). Changes
// arrive as RandR notices and as the root's ConfigureNotify, the only notice
// of a monitor being added or deleted. The cover is an override-redirect
// window presenting through OpenGL in the compositor's share group.
//
// Main thread only, on the application's connection and event router, which
// must outlive the desk and every watch and cover window it made.
#pragma once

#include <memory>
#include <unordered_map>

#include "zoriva/render/GlContext.hpp"
#include "zoriva/sinks/ActivityAssertion.hpp"
#include "zoriva/sinks/PointerFence.hpp"
#include "zoriva/sinks/VirtualDisplayDesk.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11VirtualDisplayDesk final : public VirtualDisplayDesk {
public:
    // Without `glContext` (or with one not on the X11 platform) cover windows
    // stay black and refuse every picture.
    X11VirtualDisplayDesk(x11::X11Connection& connection, x11::EventRouter& router,
                          std::shared_ptr<const GlContext> glContext);

    std::optional<std::string> unavailabilityReason() override;
    DisplayParking::Reach reach() const override { return DisplayParking::Reach::fromOrigin; }
    std::vector<DeskDisplay> physicalDisplays() override;
    std::vector<OwnDisplay> ownDisplays() override;
    bool isMirrored(std::uint32_t id) override;
    std::optional<Rect> screenFrame(std::uint32_t id) override;
    void removeStaleDisplay(std::uint32_t id) override;
    void removeUnservedDisplays() override;
    void withdrawDisplay(std::uint32_t id) override;
    void giveBackRoom() override;
    [[nodiscard]] std::unique_ptr<Watch> watch(std::function<void()> changed) override;
    std::unique_ptr<CoverWindow> makeCoverWindow(const std::string& title, const Rect& frame) override;
    std::vector<DisplayParking::WindowRecord> windowList() override;
    void holdOffIdle(std::string_view reason) override { m_activity.begin(reason); }
    void stopHoldingOffIdle() override { m_activity.end(); }
    bool fencePointer(const Rect& region, const std::vector<Rect>& realFrames) override;
    void liftPointerFence() override { m_fence.lower(); }
    bool sendPointerBack() override { return m_fence.sendBack(); }

private:
    struct Monitor {
        xcb_atom_t name = XCB_ATOM_NONE;
        Rect rect{};
        bool primary = false;
        std::vector<std::uint32_t> outputs{};
    };

    std::vector<Monitor> monitors();
    const std::string& nameOf(xcb_atom_t atom);
    std::optional<OwnDisplay> own(const Monitor& monitor);

    x11::X11Connection& m_connection;
    x11::EventRouter& m_router;
    std::shared_ptr<const GlContext> m_glContext;
    std::unordered_map<xcb_atom_t, std::string> m_names;  // atoms never change their name
    PointerFence m_fence{m_connection};
    ActivityAssertion m_activity{"sinks.display"};
};

}  // namespace zoriva
