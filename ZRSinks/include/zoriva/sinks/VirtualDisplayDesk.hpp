// What the virtual display sink needs from the window system: the displays
// on line (ours told apart from real ones), notice of any change to them, a
// window to cover ours with, and the list of other applications' windows.
// X11VirtualDisplayDesk is the real one; tests use fakes. Main thread only.
//
// Positions and sizes are desk points (on X11, root-window pixels).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/sinks/DisplayParking.hpp"

namespace zoriva {

// A display this application made (by vendor and product), on line now.
struct OwnDisplay {
    std::uint32_t id = 0;
    std::uint32_t serialNumber = 0;
    Rect bounds{};

    bool operator==(const OwnDisplay&) const = default;
};

// The window that covers the virtual display and shows the Stage on it.
class CoverWindow {
public:
    virtual ~CoverWindow() = default;

    // Moves and sizes the window; it keeps the frame it is given, wherever that lies.
    virtual void setFrame(const Rect& frame) = 0;
    // The frame the window system reports for the window now; none when it
    // cannot say.
    virtual std::optional<Rect> frame() = 0;
    // Puts the window on screen above every other window, and keeps it there.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Shows the picture over the whole window; false when it could not.
    virtual bool present(const std::shared_ptr<Surface>& surface) = 0;

    // Called when the pointer enters the window.
    std::function<void()> onPointerEnter;
    // Called when another client took the window away and it could not be
    // put back; never from inside a call to the window.
    std::function<void()> onLost;
};

class VirtualDisplayDesk {
public:
    // Ends the watch it was returned for when destroyed.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~VirtualDisplayDesk() = default;

    // Why this window system cannot take a virtual display, or none.
    virtual std::optional<std::string> unavailabilityReason() = 0;
    // Where on the desk a display can be shown.
    virtual DisplayParking::Reach reach() const = 0;
    // The displays that show the desk, ours excluded, by id ascending.
    virtual std::vector<DeskDisplay> physicalDisplays() = 0;
    // Ours on line, in the window system's order.
    virtual std::vector<OwnDisplay> ownDisplays() = 0;
    // Whether a real display shows any part of the display `id`.
    virtual bool isMirrored(std::uint32_t id) = 0;
    // The bounds of the screen the window system shows for the display: none
    // while it has no screen for it, or cannot show all of it.
    virtual std::optional<Rect> screenFrame(std::uint32_t id) = 0;
    // Takes a display of ours that nothing serves any longer off the desk.
    virtual void removeStaleDisplay(std::uint32_t id) = 0;
    // Takes every display of ours that no running host serves off the desk:
    // a host that ended before it named its display may have left it.
    virtual void removeUnservedDisplays() = 0;
    // Takes the running display `id` off the desk now, ahead of its host,
    // in order with the window requests that follow: a cover destroyed
    // next never leaves the display showing what lies behind it.
    virtual void withdrawDisplay(std::uint32_t id) = 0;
    // Gives back the room a host made for its display when the host could
    // not (it was killed): shrinks the desk's drawing area (on X11, the
    // screen) to what the displays on line need, never growing it. Whatever
    // the desk was when the host started, which another host's room may
    // still have filled, does not count.
    virtual void giveBackRoom() = 0;
    // Calls `changed` after any change to the displays or the desk's size,
    // possibly several times for one change.
    [[nodiscard]] virtual std::unique_ptr<Watch> watch(std::function<void()> changed) = 0;
    // The cover window for a display called `title`, at `frame`, not shown yet.
    virtual std::unique_ptr<CoverWindow> makeCoverWindow(const std::string& title, const Rect& frame) = 0;
    // On-screen windows, top-level ones only, front to back.
    virtual std::vector<DisplayParking::WindowRecord> windowList() = 0;

    // Keeps the session from going idle (a screen locker would cover the
    // display too) until `stopHoldingOffIdle`; `reason` says why, in the log.
    virtual void holdOffIdle(std::string_view reason) = 0;
    // Nothing when not holding off idle.
    virtual void stopHoldingOffIdle() = 0;

    // Keeps the pointer from moving onto `region`, replacing any earlier
    // fence; a pointer found on it is sent to the nearest point of
    // `realFrames`. False when the window system cannot fence it.
    virtual bool fencePointer(const Rect& region, const std::vector<Rect>& realFrames) = 0;
    // Nothing when no fence is up.
    virtual void liftPointerFence() = 0;
    // Moves a pointer lying on the fenced region to the nearest point of a
    // real display; true when it moved it.
    virtual bool sendPointerBack() = 0;
};

}  // namespace zoriva
