// The virtual display on X11: a RandR 1.5 monitor with no outputs over a
// region of the X screen that no real monitor shows. Meeting clients list
// RandR monitors as shareable screens and read their pixels from the root
// window, so the region is grown into the framebuffer first.
//
// - The display's number is the atom of its name (RandrOurMonitors.hpp).
// - It first sits off the bottom-right corner of the lit CRTCs' bounding box,
//   touching real monitors at most at a corner point.
// - A monitor cannot be redefined, so moving it deletes it and adds it again
//   under the same name.
// - A watch thread on a connection of its own grows the screen back when an
//   unrelated RandR change shrinks it below the monitor (a monitor outside the
//   framebuffer freezes every share), and re-adds the monitor so that frozen
//   shares resume. When another client deletes the monitor, or the server
//   goes, the watch gives back the screen growth and calls `onTerminated`.
// - Destroying the platform deletes the monitor and gives the screen back its
//   former size when nothing else changed it since.
//
// Only this display is known: other numbers are never on line, so the host
// never moves a real monitor (adding ours never displaces one).
#pragma once

#include <memory>
#include <string>

#include "zoriva/host/VirtualDisplayPlatform.hpp"

namespace zoriva::host {

// The platform on `display` (empty: $DISPLAY).
std::unique_ptr<VirtualDisplayPlatform> makeRandrVirtualDisplayPlatform(const std::string& display = {});

}  // namespace zoriva::host
