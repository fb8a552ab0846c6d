// The screen-recording permission on X11, where no program asks the user:
// capture is granted when the session is an X11 one and the server offers
// the extensions it needs. Otherwise the state is denied once the
// application has asked (the flag under `app.zoriva.capture.didRequestScreenAccess`),
// unknown before, and `reason` says why in words the interface can show.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zoriva/capture/CapturePermission.hpp"
#include "zoriva/capture/CaptureSupport.hpp"

namespace zoriva {

class SettingsStore;

class X11CapturePermission final : public CapturePermission {
public:
    static constexpr std::string_view requestedKey = "app.zoriva.capture.didRequestScreenAccess";

    // `displayName` is the X display (none: $DISPLAY); `defaults` must outlive this.
    X11CapturePermission(SettingsStore& defaults, std::optional<std::string> displayName);

    PermissionState status() override;
    bool request() override;
    // There is no settings page to open on X11: logs what the presenter can do instead.
    void openSystemSettings() override;

    // Why capture cannot run; empty when it can.
    std::string reason();

private:
    CaptureSupport probe() const;

    SettingsStore& m_defaults;
    const std::optional<std::string> m_displayName;
};

// The capture section of `zoriva --diagnose`: whether capture can run here
// (granted or denied: diagnosing asks nothing), why not, and the versions
// of the extensions it composes with.
struct CaptureDiagnosis {
    PermissionState permission = PermissionState::unknown;
    std::string reason{};
    std::optional<CaptureExtensions> extensions{};  // none without an X display
};

CaptureDiagnosis diagnoseCapture(const std::optional<std::string>& displayName);
// "Capture: granted" and one line per extension with its version.
std::string describe(const CaptureDiagnosis& diagnosis);
// {"permission", "reason", "extensions": {"Composite": "0.4" or null, ...}}; keys are stable.
nlohmann::json toJson(const CaptureDiagnosis& diagnosis);

}  // namespace zoriva
