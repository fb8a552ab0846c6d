/*
 * Tests X11CapturePermission, built from a settings store and an X display name, together with
 * diagnoseCapture and its describe and toJson renderings. They cover three situations. A headless
 * desk with the extensions is granted. An unreachable display is unknown until a request, then
 * denied with a reason. Setting WAYLAND_DISPLAY turns an otherwise working desk into denied.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "zoriva/capture/X11CapturePermission.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using ::testing::HasSubstr;

TEST(X11CapturePermission, GrantedOnAnX11DeskWithTheExtensions) {
    x11::testing::HeadlessDesk desk;
    MemorySettingsStore defaults;
    X11CapturePermission permission(defaults, desk.display());
    EXPECT_EQ(permission.status(), PermissionState::granted);
    EXPECT_TRUE(permission.request());
    EXPECT_EQ(permission.reason(), "");

    const CaptureDiagnosis diagnosis = diagnoseCapture(desk.display());
    EXPECT_EQ(diagnosis.permission, PermissionState::granted);
    ASSERT_TRUE(diagnosis.extensions);
    EXPECT_TRUE(diagnosis.extensions->missing().empty());
    // Expects the description to list Composite, with its version, right after the granted line.
    EXPECT_THAT(describe(diagnosis), HasSubstr("Capture: granted\n  Composite 0."));
    const nlohmann::json json = toJson(diagnosis);
    EXPECT_EQ(json["permission"], "granted");
    EXPECT_EQ(json["reason"], "");
    // Extension versions are reported as strings keyed by extension name.
    EXPECT_EQ(json["extensions"]["RENDER"], "0.11");
}

TEST(X11CapturePermission, WithoutAnXServerUnknownUntilAskedThenDeniedWithAReason) {
    MemorySettingsStore defaults;
    X11CapturePermission permission(defaults, ":4099");  // no server there
    EXPECT_EQ(permission.status(), PermissionState::unknown);
    // The request fails, but it still records in the settings that it was asked, and from then on
    // the status reads denied rather than unknown.
    EXPECT_FALSE(permission.request());
    EXPECT_EQ(defaults.boolean(X11CapturePermission::requestedKey), true);
    EXPECT_EQ(permission.status(), PermissionState::denied);
    EXPECT_THAT(permission.reason(), HasSubstr("cannot reach an X display"));
    permission.openSystemSettings();  // opens nothing; only logs
    const CaptureDiagnosis diagnosis = diagnoseCapture(":4099");
    EXPECT_THAT(describe(diagnosis), HasSubstr("Capture: denied (Zoriva cannot reach"));
    // With no server reached, there are no extension versions to report.
    EXPECT_TRUE(toJson(diagnosis)["extensions"].empty());
}

TEST(X11CapturePermission, AWaylandSessionIsDeniedEvenWithAnXServer) {
    x11::testing::HeadlessDesk desk;
    MemorySettingsStore defaults;
    // Marked as already asked, so the denial below cannot come from never having requested.
    defaults.setBoolean(X11CapturePermission::requestedKey, true);
    X11CapturePermission permission(defaults, desk.display());
    // The variable is process-wide, so it is set only around the two reads and unset before any
    // expectation can fail.
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    const PermissionState state = permission.status();
    const std::string reason = permission.reason();
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(state, PermissionState::denied);
    EXPECT_THAT(reason, HasSubstr("Wayland session"));
}

}  // namespace
}  // namespace zoriva
