/*
 * Tells whether an X keysym is one the server or XKB acts on itself: virtual terminal switching,
 * server termination, grab breaking, video mode cycling, debug logging, and group switching or
 * latching. Every other keysym returns false.
 */
#include "zoriva/control/ServerActionKeysym.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace zoriva {

bool isServerActionKeysym(std::uint32_t keysym) {
    // The twelve Switch_VT keysyms are contiguous, so one range test covers all of them.
    if (keysym >= XKB_KEY_XF86Switch_VT_1 && keysym <= XKB_KEY_XF86Switch_VT_12) return true;
    switch (keysym) {
        case XKB_KEY_Terminate_Server:
        case XKB_KEY_XF86Ungrab:
        case XKB_KEY_XF86ClearGrab:
        case XKB_KEY_XF86Next_VMode:
        case XKB_KEY_XF86Prev_VMode:
        case XKB_KEY_XF86LogWindowTree:
        case XKB_KEY_XF86LogGrabInfo:
        case XKB_KEY_ISO_Next_Group:
        case XKB_KEY_ISO_Next_Group_Lock:
        case XKB_KEY_ISO_Prev_Group:
        case XKB_KEY_ISO_Prev_Group_Lock:
        case XKB_KEY_ISO_First_Group:
        case XKB_KEY_ISO_First_Group_Lock:
        case XKB_KEY_ISO_Last_Group:
        case XKB_KEY_ISO_Last_Group_Lock:
        case XKB_KEY_ISO_Group_Latch:
        case XKB_KEY_ISO_Group_Lock:
        case XKB_KEY_Mode_switch: return true;
        default: return false;
    }
}

}  // namespace zoriva
