/*
 * Gives the permission step's status line: one sentence when granted, another for every other
 * state.
 */
#include "zoriva/ui/PermissionWords.hpp"

namespace zoriva::PermissionWords {

std::string_view stepStatus(PermissionState permission) {
    return permission == PermissionState::granted ? "Allowed. You are set." : "Off. Screen capture needs an X11 session.";
}

}  // namespace zoriva::PermissionWords
